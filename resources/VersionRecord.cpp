// The executable's version record, in a section of its own so that tools read it from the file:
//   objcopy -O binary --only-section=.quorvel.version quorvel /dev/stdout
// The program never reads it. The text is UTF-8, in sections like an INI file; the string block's
// key and the translation name the record's language (Japanese, 0x0411) and code page (1200).
#include "resources/Version.h"

namespace {

// One line of the record a row.
// clang-format off
[[gnu::used, gnu::section(".quorvel.version")]] constexpr char kVersionRecord[] =
    "[FixedFileInfo]\n"
    "FileVersion=" QUORVEL_VERSION "\n"
    "ProductVersion=" QUORVEL_VERSION "\n"
    "FileFlagsMask=0x3F\n"
    "FileFlags=0x0\n"
    "FileOS=0x4\n"
    "FileType=0x1\n"
    "FileSubtype=0x0\n"
    "FileDate=0\n"
    "\n"
    "[StringFileInfo\\041104B0]\n"
    "CompanyName=\n"
    "FileDescription=Quorvel MFC ｱﾌﾟﾘｹｰｼｮﾝ\n"
    "FileVersion=" QUORVEL_VERSION_COMMAS "\n"
    "InternalName=Quorvel\n"
    "LegalCopyright=Copyright (C) 2026 Quorvel の開発者\n"
    "LegalTrademarks=\n"
    "OriginalFilename=Quorvel.EXE\n"
    "ProductName=Quorvel ｱﾌﾟﾘｹｰｼｮﾝ\n"
    "ProductVersion=" QUORVEL_VERSION_COMMAS "\n"
    "\n"
    "[VarFileInfo]\n"
    "Translation=0x0411 0x04B0\n";
// clang-format on

}  // namespace
