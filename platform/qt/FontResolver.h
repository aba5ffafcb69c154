// ResolveDialogFont: turns the face a dialog template asks for into a font installed here.
//
// Templates name the Windows Japanese faces ("ＭＳ Ｐゴシック" at 9 points and its relatives),
// which this system does not have. They map to the IPA fonts of the same design and pitch, then
// to any installed Japanese sans font, so that Japanese captions always have glyphs.
// Needs a QGuiApplication, since it asks the font database what is installed.
#pragma once

#include <QFont>
#include <QString>

namespace platform {

// pointSize <= 0 keeps the default font's size.
QFont ResolveDialogFont(const QString& faceName, int pointSize);

}  // namespace platform
