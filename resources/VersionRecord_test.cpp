// The version record as a tool reads it out of the built executable.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

namespace {

// The project's version as the build states it.
constexpr const char* kVersion = QUORVEL_PROJECT_VERSION;

// "1.2.3.4" as the string block writes it: "1, 2, 3, 4".
std::string CommaSeparated(std::string version) {
    for (std::size_t at = 0; (at = version.find('.', at)) != std::string::npos; at += 2)
        version.replace(at, 1, ", ");
    return version;
}

// section name -> key -> value, from the record's INI-like text.
using Record = std::map<std::string, std::map<std::string, std::string>>;

// If the command can't be started or writes nothing, the result is empty; Parse then gives an
// empty record and the test stops at its first section check.
std::string ReadSection(const std::string& executable) {
    // The output has to be named: without one, objcopy would write its result over the executable.
    // The quotes keep a path with spaces in one piece.
    const std::string command =
        "objcopy -O binary --only-section=.quorvel.version '" + executable + "' /dev/stdout";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        // Appends by length, since the bytes may include a NUL and the buffer has no terminator.
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

Record Parse(const std::string& text) {
    Record record;
    // The section also holds the array's closing NUL. Left in, it would become a key of its own in
    // the last section. With no NUL, the whole text is kept.
    std::istringstream in(text.substr(0, text.find('\0')));
    std::string line, section;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (line.front() == '[') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const auto eq = line.find('=');
        // Splits at the first '='. "CompanyName=" gives an empty value, and so does a line without
        // '='. A repeated key keeps its last value.
        record[section][line.substr(0, eq)] = eq == std::string::npos ? "" : line.substr(eq + 1);
    }
    return record;
}

TEST(VersionRecord, ReadFromTheExecutable) {
    const char* executable = std::getenv("QUORVEL_EXECUTABLE");
    ASSERT_NE(executable, nullptr) << "set QUORVEL_EXECUTABLE to the built program";
    const Record record = Parse(ReadSection(executable));

    const std::map<std::string, std::string> fixed = {
        {"FileVersion", kVersion}, {"ProductVersion", kVersion},
        {"FileFlagsMask", "0x3F"}, {"FileFlags", "0x0"},
        {"FileOS", "0x4"},         {"FileType", "0x1"},
        {"FileSubtype", "0x0"},    {"FileDate", "0"},
    };
    // Checked first because at() throws on a missing section.
    ASSERT_TRUE(record.count("FixedFileInfo"));
    // Compares whole maps, so an extra key fails as well as a missing one.
    EXPECT_EQ(record.at("FixedFileInfo"), fixed);

    const std::string block = "StringFileInfo\\041104B0";
    ASSERT_TRUE(record.count(block)) << "the Japanese, Unicode block";
    auto strings = record.at(block);
    const std::map<std::string, std::string> want = {
        {"CompanyName", ""},
        {"FileDescription", "Quorvel MFC ｱﾌﾟﾘｹｰｼｮﾝ"},
        {"FileVersion", CommaSeparated(kVersion)},
        {"InternalName", "Quorvel"},
        {"LegalTrademarks", ""},
        {"OriginalFilename", "Quorvel.EXE"},
        {"ProductName", "Quorvel ｱﾌﾟﾘｹｰｼｮﾝ"},
        {"ProductVersion", CommaSeparated(kVersion)},
    };
    ASSERT_TRUE(strings.count("LegalCopyright"));
    EXPECT_FALSE(strings["LegalCopyright"].empty());
    strings.erase("LegalCopyright");
    EXPECT_EQ(strings, want);

    ASSERT_TRUE(record.count("VarFileInfo"));
    EXPECT_EQ(record.at("VarFileInfo").at("Translation"), "0x0411 0x04B0");
}

}  // namespace
