// Text handed to Qt: the platform's texts (CString, template strings) are UTF-8 bytes and Qt's are
// QString. One conversion for all, so that every label, caption and menu entry treats a zero byte,
// a null template string and bytes that are not UTF-8 alike.
#pragma once

#include <QString>
#include <string_view>

namespace platform {

// The bytes as UTF-8, zero bytes included; what is not UTF-8 shows as U+FFFD.
inline QString FromUtf8(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// A template's string, which is null where the template has none: empty then.
inline QString FromUtf8(const char* text) {
    return text ? FromUtf8(std::string_view(text)) : QString();
}

}  // namespace platform
