// X11Selection: another program's data on an X11 selection (the clipboard, the primary selection
// or a drag's XdndSelection), exactly as it sends it.
//
// Qt reads text targets as text and encodes them again, which drops a leading U+FEFF and a final
// zero byte and turns bytes that are not UTF-8 into U+FFFD; a paste must keep every byte, so the
// box asks the X server itself. It asks the owner which targets it offers (TARGETS) and then for
// the best one PasteFormats takes, never for a format that is not text. The wait is the user's
// to end (OtherProgramWait) and ends by itself when the owner goes away or stops sending
// (TransferLimits).
#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <optional>

#include "platform/qt/PasteFormats.h"

namespace platform {

struct SelectionData {
    enum class Status {
        NotX11,     // not an X11 session: Qt's own reading serves
        Done,       // data is the reply, in format
        NoText,     // no owner, or it offers nothing a paste takes
        Failed,     // the owner went away, stopped sending or sent something unreadable
        Cancelled,  // the user ended the wait
    };
    Status status = Status::NotX11;
    PasteFormat format{"", PasteKind::Bytes};
    QByteArray replyType;  // the X11 type of the reply
    QByteArray data;
};

// Whether this is an X11 session.
bool IsX11();
// Whether another program (not this one) owns the selection; asks the X server only, never the
// owner, so it answers at once whatever the owner is doing.
bool OtherProgramOwns(const char* selection);

// Reads `selection` ("CLIPBOARD", "PRIMARY" or "XdndSelection") from another program, asking with
// `time` (0 for CurrentTime). With `offered`, the owner is not asked for TARGETS: the formats
// named there that a paste takes are asked for in turn until one is answered.
SelectionData ReadSelection(const char* selection, std::uint32_t time,
                            const std::optional<QList<QByteArray>>& offered = std::nullopt);

}  // namespace platform
