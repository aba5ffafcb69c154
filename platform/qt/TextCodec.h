// TextCodec: how an edit box's bytes become the characters it draws, and how text from the user
// or from other programs becomes bytes.
//
// The box keeps bytes and never changes them to suit a code page: the codec only reads them. A
// byte that starts no character of the code page is still a byte of the text; the box draws it as
// a labelled mark ("xE3"). Control characters are characters here; how they are drawn ("NUL",
// "DEL") is the box's business, not the codec's.
//
// Line ends (CR and LF) are single bytes in every code page we offer and never part of a longer
// character, so a line start is always a character boundary. Inside a line a codec is read
// forwards only, from a known boundary.
#pragma once

#include <QByteArray>

#include <optional>

namespace platform {

class TextCodec {
public:
    // What next() gives for a byte that starts no character of the code page.
    static constexpr char32_t kNotText = ~char32_t{0};

    struct Char {
        int length;    // bytes taken, at least 1
        char32_t ch;   // the character's code point, or kNotText (then length is 1)
    };

    virtual ~TextCodec() = default;

    // The name shown to the user, as "UTF-8".
    virtual const char* name() const = 0;

    // The character that starts at p, which is before end; it never reads at or past end.
    virtual Char next(const char* p, const char* end) const = 0;

    // Text that arrives as UTF-8 (typed, committed by an input method, pasted or dropped from
    // another program) as bytes of this code page. Gives nothing when any character has no place
    // in the code page: the insertion is then refused as a whole, never replaced by "?".
    virtual std::optional<QByteArray> fromUtf8(const QByteArray& utf8) const = 0;

    // The bytes as UTF-8 text for other programs. Bytes that are not text in the code page become
    // U+FFFD. May give back the same (shared) array when nothing needs to change.
    virtual QByteArray toUtf8(const QByteArray& bytes) const = 0;
};

// The boxes' code page unless the user chooses another: UTF-8 with every byte kept. fromUtf8
// gives its input back untouched (even where it is not valid UTF-8), so what another program
// offers goes in byte for byte.
const TextCodec& Utf8Codec();

}  // namespace platform
