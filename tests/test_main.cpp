// Test entry: runs the engine's start-up steps once, then every test.
#include <gtest/gtest.h>
#include "core/geometry.h"
#include "front/setup.h"
#include "searcher/tt.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    alloc_tables();
    tt_init(16);
    init_tables();
    set_position(START_FEN);
    return RUN_ALL_TESTS();
}
