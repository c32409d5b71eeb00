// SPDX-License-Identifier: MIT
// The main of every test binary: GoogleTest's, with the library's process
// states reset before each test, so that no test starts with what an earlier
// one left in a singleton, a cache or a static, and once more after it, so that
// nothing of the last test waits for the exit. A fixture that needs some state
// in place sets it up in its constructor, which runs after the first reset.
#include <gtest/gtest.h>

#include "common/process_state.h"

namespace {

class ProcessStateReset final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { catmerge::ProcessState::ResetAll(); }
    void OnTestEnd(const ::testing::TestInfo&) override { catmerge::ProcessState::ResetAll(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ProcessStateReset);
    return RUN_ALL_TESTS();
}
