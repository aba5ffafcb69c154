// Dialog fonts: the face a dialog template asks for turned into a font installed here, and the
// base units a font gives the template's dialog units.
//
// Templates name the Windows Japanese faces ("ＭＳ Ｐゴシック" at 9 points and its relatives),
// which this system does not have. They map to the IPA fonts of the same design and pitch, then
// to any installed Japanese sans font, so that Japanese captions always have glyphs.
// Needs a QGuiApplication, since it asks the font database what is installed.
#pragma once

#include <QFont>
#include <QString>

#include "platform/DialogTemplate.h"

namespace platform {

// pointSize <= 0 keeps the default font's size.
QFont ResolveDialogFont(const QString& faceName, int pointSize);

// The font template t asks for: its face resolved, its size, and the extended form's weight and
// italic.
QFont TemplateFont(const DialogTemplate& t);

// A font's base units: the average width of the Latin letters and the character height, in pixels.
DialogBaseUnits DialogBaseUnitsOfFont(const QFont& font);

}  // namespace platform
