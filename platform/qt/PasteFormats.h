// PasteFormats: which of the formats another program offers a paste or a drop takes, and how the
// bytes of that format become the UTF-8 text the box's code page reads.
//
// Our own bytes type comes first: another instance of the program offers it, and it is the only
// format that carries bytes that are not text. Then the text types, UTF-8 ones before Latin-1
// ones. Anything else (a picture, a file list) is not text and is never pasted as if it were.
#pragma once

#include <QByteArray>
#include <QList>

#include <optional>
#include <vector>

namespace platform {

enum class PasteKind {
    Bytes,   // the box's bytes as they are
    Utf8,    // UTF-8 text, taken as raw bytes (what is not valid UTF-8 stays as it came)
    Latin1,  // ISO 8859-1 text (the X11 STRING type)
    Reply,   // what the reply's own type says (the X11 TEXT target: STRING or UTF8_STRING)
};

struct PasteFormat {
    const char* name;  // the X11 target or MIME type
    PasteKind kind;
};

// Every format a paste takes, best first.
const std::vector<PasteFormat>& PasteFormats();

// The formats of `offered` that a paste takes, best first; empty when none is text.
std::vector<PasteFormat> PasteFormatsAmong(const QList<QByteArray>& offered);

// The bytes of a reply in format `format` (whose X11 type was `replyType`, for PasteKind::Reply)
// as UTF-8 text; the bytes themselves for PasteKind::Bytes. Nothing when they cannot be read as
// the format says (a reply to TEXT in a type that is neither STRING nor UTF8_STRING and not ASCII).
std::optional<QByteArray> PastedUtf8(const PasteFormat& format, const QByteArray& replyType,
                                     const QByteArray& bytes);

}  // namespace platform
