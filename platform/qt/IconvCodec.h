// IconvCodec: a code page of the edit boxes read and written through glibc's converter, so that
// no character table of ours can differ from the system's.
//
// The converter decides everything: a byte sequence is a character exactly when iconv turns it
// into one code point, and text arrives only as far as iconv can write every character of it.
// Laying out a line asks for every character, so the first use converts every byte sequence the
// code page can start (every lead byte with every trail byte) once, and next() is then a look-up
// in the resulting tables.
//
// Malformed bytes, as the converter sees them: a lone lead byte, a lead byte whose trail byte
// the code page does not allow there, a sequence cut off by the end of the line or a code with no
// character assigned to it all give kNotText for their first byte; reading goes on at the byte
// after it, so a bad trail byte that is a character on its own (an ASCII letter) is read as one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/qt/TextCodec.h"

namespace platform {

class IconvCodec final : public TextCodec {
public:
    // shownName is what the user sees ("Shift_JIS"), iconvName what iconv_open knows ("CP932").
    // A converter the system lacks leaves a codec that reads and writes ASCII only.
    IconvCodec(const char* shownName, const char* iconvName);

    const char* name() const override { return m_shownName; }
    Char next(const char* p, const char* end) const override;
    // Nothing when the input is not valid UTF-8 or holds a character the code page lacks; no
    // character is ever replaced ("?") or transliterated. fromUtf8("あ") is "\x82\xA0" in
    // Shift_JIS.
    std::optional<QByteArray> fromUtf8(const QByteArray& utf8) const override;
    // Each byte that starts no character (see above) becomes one U+FFFD, so the text keeps a
    // mark of it; toUtf8("\x82\xA0\x82") is "あ\uFFFD" in Shift_JIS.
    QByteArray toUtf8(const QByteArray& bytes) const override;

private:
    // The tables are nodes of 256 entries, one per byte value: a code point (the sequence ends
    // here), kNotText, or kChild | the offset of the node that the next byte is looked up in.
    // The first byte is looked up in the node at offset 0.
    static constexpr std::uint32_t kChild = 0x80000000u;

    void buildTables();

    const char* m_shownName;
    std::string m_iconvName;
    std::vector<std::uint32_t> m_table;
};

// Windows code page 932 with its NEC and IBM extensions (iconv's "CP932"): あ is 82 A0, ｱ is B1,
// ① is 87 40.
const TextCodec& ShiftJisCodec();
// EUC-JP with JIS X 0212 as three-byte 8F sequences (iconv's "EUC-JP"): あ is A4 A2, 丂 is
// 8F B0 A1.
const TextCodec& EucJpCodec();

}  // namespace platform
