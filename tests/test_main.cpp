// GoogleTest's main for the suites without windows.
#include <gtest/gtest.h>

#include "tests/test_exit.h"

int main(int argc, char* argv[]) {
    ::testing::InitGoogleTest(&argc, argv);
    return tests::Finished(RUN_ALL_TESTS());
}
