// The check of the MD pair forces that the browser's rate page runs on its own
// kernel, run on the native kernel copies: a check that fails natively would
// blame the browser's kernel wrongly.
#include <gtest/gtest.h>

#include "bench/partibox/force_check.h"

namespace {

TEST(ForceRows, EdgeGasGivesThePairLoopBits) { EXPECT_TRUE(partibox_bench::EdgeForcesAgree()); }

}  // namespace
