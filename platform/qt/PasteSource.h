// PasteSource: what a paste or a drop brings into an edit box, from whichever program offers it.
//
// Another program's data on X11 is read by X11Selection (raw bytes, the formats asked for first,
// a wait the user can end); this program's own data and every other window system go through
// Qt's QMimeData. Either way the box gets its own bytes type as it is and text as UTF-8, and
// nothing from an offer that holds no text.
#pragma once

#include <QByteArray>
#include <QClipboard>

class QMimeData;

namespace platform {

struct Pasted {
    enum class Kind {
        Nothing,  // no text offered, none arrived, or the user ended the wait
        Bytes,    // the box's own bytes, as they are
        Utf8,     // text as UTF-8, for the box's code page
    };
    Kind kind = Kind::Nothing;
    QByteArray data;
};

// The clipboard's or the primary selection's data. May run the event loop while another
// program sends it (see OtherProgramWait), so the caller may be gone when it returns.
Pasted PasteFromClipboard(QClipboard::Mode mode);
// A drop's data; `fromOtherProgram` when no widget of this program started the drag. May run
// the event loop as PasteFromClipboard does.
Pasted PasteFromDrop(const QMimeData* data, bool fromOtherProgram);
// What a QMimeData holds (asks for its list of formats once).
Pasted PasteFromMime(const QMimeData* data);

// Whether the data offers a format a paste takes (from its list of formats alone).
bool OffersPasteFormat(const QMimeData* data);
// Whether the clipboard may hold something to paste, without asking another program: on X11
// whether it has an owner at all, which the X server answers at once; elsewhere from the formats
// Qt was told of.
bool ClipboardMayHoldText();

}  // namespace platform
