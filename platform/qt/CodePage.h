// CodePage: which code page a dialog's edit boxes draw their bytes in, chosen in the system menu.
//
// The choice is the platform's, like moving and closing the window: a dialog with edit boxes gets
// a "文字コード" pop-up in its system menu, after the standard entries, and the platform's default
// handling of WM_SYSCOMMAND carries the choice out. The program's code never sees it. The bytes of
// the boxes never change with it; only how they are drawn and how typed text becomes bytes. The
// pop-up's 自動判定 entry leaves the choice to the bytes that come into the boxes whole (see
// CodePageDetector and DialogRecord::bytesArrived) until a code page is chosen by hand.
#pragma once

#include <optional>

#include "platform/Types.h"

class CMenu;

namespace platform {

class TextCodec;

enum class CodePage { Utf8, ShiftJis, EucJp };

// The code page a code set name stands for ("UTF-8", "SHIFT_JIS", "eucJP", ... in any case), or
// nothing when it is none of ours.
std::optional<CodePage> CodePageOfCodeSet(const char* codeset);

// Whether a locale name ("ja_JP.eucJP", "ja") is of the Japanese language.
bool IsJapaneseLocaleName(const char* name);

// The code page of the locale the program was started in (LC_ALL, LC_CTYPE or LANG), UTF-8 when
// the locale's code set is none of ours: the platform's "narrow code page". Read on the first
// call, which start-up makes before the toolkit starts, and the same for the rest of the run.
CodePage LocaleCodePage();
// Whether 自動判定 is on when the program starts: in a Japanese locale whose code set is one of
// ours, where text in any of the three is likely to come the person's way. Read with the code page.
bool LocaleDetectsCodePage();

// The codec the boxes draw a code page with.
const TextCodec& CodecOf(CodePage page);

// The system command that chooses a code page, and the code page a command chooses (the low four
// bits of the command are ignored), or nothing for any other command, SC_CODEPAGE_AUTO included.
UINT CommandOfCodePage(CodePage page);
std::optional<CodePage> CodePageOfCommand(UINT nID);

// Appends the "文字コード(&K)" pop-up: the radio entry "自動判定(&A)", a separator, then one radio
// entry per code page. Two marks: 自動判定 when detecting is on, and the code page in force.
void AppendCodePageMenu(CMenu& menu, CodePage current, bool detecting);
// Moves the code page's check mark of that pop-up in menu to page, and sets 自動判定's.
void CheckCodePage(CMenu& menu, CodePage page, bool detecting);

}  // namespace platform
