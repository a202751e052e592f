// Test entry: runs the engine's start-up steps once, then every test.
#include <gtest/gtest.h>
#include "front/main.h"
#include "front/setup.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    start_engine(16);
    set_position(START_FEN);
    return RUN_ALL_TESTS();
}
