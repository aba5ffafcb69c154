// main for the tests that need the toolkit: Qt is set up once, then GoogleTest runs.
#include <gtest/gtest.h>

#include "platform/Testing.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    platform::testing::InitToolkit(argc, argv);
    return RUN_ALL_TESTS();
}
