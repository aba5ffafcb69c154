// RawSelection: another program's text on the X11 clipboard or primary selection exactly as it
// offers it, the bytes of its UTF8_STRING target.
//
// Qt reads that target as text and encodes it again, which drops a leading U+FEFF and a final
// zero byte and turns bytes that are not UTF-8 into U+FFFD; a paste must keep every byte, so the
// box asks the X server itself (large texts come in pieces, as the owner sends them).
#pragma once

#include <QByteArray>
#include <QClipboard>

#include <optional>

namespace platform {

// Nothing when this is not an X11 session, when our own program holds the selection, or when its
// owner offers no UTF8_STRING (then Qt's own reading serves). An empty array when the transfer
// failed or timed out, so that the paste can be refused.
std::optional<QByteArray> ReadRawUtf8Selection(QClipboard::Mode mode);

}  // namespace platform
