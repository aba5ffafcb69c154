// Every input of fuzz/corpus through the fuzz target's checks, in the normal test run: what the
// fuzzer once found stays found even where no fuzzer is built.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/PercentHexChecks.h"

namespace {

TEST(FuzzCorpus, EveryInputKeepsEveryPromise) {
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QUORVEL_FUZZ_CORPUS)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string input{std::istreambuf_iterator<char>(file), {}};
        const char* broken = fuzz::BrokenPercentHexPromise(input);
        EXPECT_EQ(broken, nullptr) << entry.path().filename() << ": broken: " << broken;
        ++replayed;
    }
    EXPECT_GT(replayed, 0) << "no inputs in " << QUORVEL_FUZZ_CORPUS;
}

}  // namespace
