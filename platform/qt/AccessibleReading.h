// AccessibleReading: how an edit box's bytes read to a screen reader. Characters read as the code
// page reads them and each mark as the label the box draws on it ("NUL", "DEL", "xE3"), so that
// no byte reads as U+FFFD, a zero byte does not end the text, and what is heard is what is seen.
// Offsets count UTF-16 units of this reading, as Qt's accessibility interfaces do.
#pragma once

#include <QString>

namespace platform {

class TextCodec;

// Where a walk through the bytes stands: bytes and units from where it started.
struct ReadPoint {
    qint64 bytes = 0;
    qint64 units = 0;
};

// The reading of bytes [p, end), which starts at a character.
QString ReadAloud(const char* p, const char* end, const TextCodec& codec);

// Walks characters from p (a character start) while the next one starts before `until` and
// fits within `unitLimit` units from p; characters are read up to `end` (>= until). Stops at the
// last character start that satisfies both, so an offset inside a mark's label stops at the mark.
ReadPoint WalkReading(const char* p, const char* until, const char* end, const TextCodec& codec,
                      qint64 unitLimit);

}  // namespace platform
