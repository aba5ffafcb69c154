// The two conversions the tool exists for: each byte as "%" and two upper-case hex digits, and
// back.
#pragma once

#include "platform/CString.h"

// PercentEncode returns plain with every byte, zero and 0x80-0xFF included, written as "%" and two
// upper-case hexadecimal digits, so the result is exactly 3 * plain.GetLength() bytes long. Nothing
// is copied unescaped. A text of more than 715,827,882 bytes, whose encoding would not fit a
// CString, throws std::length_error and changes nothing.
//
//   PercentEncode("abc")      == "%61%62%63"
//   PercentEncode("\r\n")     == "%0D%0A"
//   PercentEncode("A\0B")     == "%41%00%42"   (three bytes in, nine out)
CString PercentEncode(const CString& plain);

// PercentEncodeInto makes out equal to PercentEncode(plain), reusing out's storage when it is large
// enough, so that encoding again and again into one text does not allocate each time.
void PercentEncodeInto(const CString& plain, CString& out);

// PercentDecode upper-cases encoded in place (a-z to A-Z, every other byte untouched, so the caller
// keeps that form) and returns the bytes it stands for. It never fails; malformed input decodes as:
//  - "%" and two digits gives one byte, high nibble first;
//  - "%" and one digit followed by a non-digit or the end gives that digit's value (0x00-0x0F);
//  - "%" not followed by a digit is copied, and scanning resumes at the very next byte;
//  - any other byte is copied, upper-cased.
// Digits are 0-9 and A-F after upper-casing. The result is never longer than the input and may hold
// zero bytes; what follows a zero byte is decoded as usual.
//
//   PercentDecode("%e3%81%82") == "\xE3\x81\x82"   (and the argument becomes "%E3%81%82")
//   PercentDecode("a%20b")     == "A B"
//   PercentDecode("%4G")       == "\x04G"
//   PercentDecode("%%41")      == "%A"
CString PercentDecode(CString& encoded);

// PercentDecodeInto does what PercentDecode does to encoded and makes out equal to its result,
// reusing out's storage when it is large enough (if both name one text, it ends as the result).
void PercentDecodeInto(CString& encoded, CString& out);
