/*
 * Pasting takes two steps here. PasteFormatsAmong picks what to ask for from one fixed table, best
 * first, and PastedUtf8 later converts the bytes that came by the format's kind. A reply that
 * cannot be read gives an empty optional, which is distinct from empty bytes.
 */
#include "platform/qt/PasteFormats.h"

#include <algorithm>

namespace platform {

namespace {

// Latin-1 codes equal Unicode code points, so a byte from 0x80 up becomes two: E9 gives C0 | 3 =
// C3, then 80 | 29 = A9.
QByteArray Latin1ToUtf8(const QByteArray& latin1) {
    QByteArray out;
    out.reserve(latin1.size() + latin1.size() / 8);
    for (const char c : latin1) {
        // Where char is signed, a high byte is negative and would pass the test below as ASCII.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.append(c);
        } else {
            out.append(static_cast<char>(0xC0 | (b >> 6)));
            out.append(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return out;
}

bool IsAscii(const QByteArray& bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

const std::vector<PasteFormat>& PasteFormats() {
    static const std::vector<PasteFormat> formats = {
        {"application/x-quorvel-bytes", PasteKind::Bytes},
        {"UTF8_STRING", PasteKind::Utf8},
        {"text/plain;charset=utf-8", PasteKind::Utf8},
        {"text/plain;charset=UTF-8", PasteKind::Utf8},
        // Without a charset: every program that offers it nowadays means UTF-8.
        {"text/plain", PasteKind::Utf8},
        {"STRING", PasteKind::Latin1},
        {"TEXT", PasteKind::Reply},
    };
    return formats;
}

std::vector<PasteFormat> PasteFormatsAmong(const QList<QByteArray>& offered) {
    std::vector<PasteFormat> out;
    // Walking the table rather than the offer sets the result's order and drops repeats in the
    // offer.
    for (const PasteFormat& format : PasteFormats())
        if (offered.contains(QByteArray(format.name))) out.push_back(format);
    return out;
}

std::optional<QByteArray> PastedUtf8(const PasteFormat& format, const QByteArray& replyType,
                                     const QByteArray& bytes) {
    switch (format.kind) {
        case PasteKind::Bytes:
        case PasteKind::Utf8:
            return bytes;
        case PasteKind::Latin1:
            return Latin1ToUtf8(bytes);
        case PasteKind::Reply:
            if (replyType == "UTF8_STRING") return bytes;
            if (replyType == "STRING") return Latin1ToUtf8(bytes);
            // COMPOUND_TEXT and the like: plain ASCII reads the same in all of them.
            if (IsAscii(bytes)) return bytes;
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace platform
