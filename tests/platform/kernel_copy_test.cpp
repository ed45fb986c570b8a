// The kernel copy: the plain copy always runs, and the chosen copy is one the CPU runs.
#include "platform/kernel_copy.h"

#include <gtest/gtest.h>

namespace {

TEST(KernelCopy, ChosenIsRunnable) {
  EXPECT_TRUE(platform::CpuRuns(platform::KernelCopy::kPlain));
  EXPECT_TRUE(platform::CpuRuns(platform::ChosenKernelCopy()));
  EXPECT_STREQ(platform::KernelCopyName(platform::KernelCopy::kAvx512), "avx512");
}

}  // namespace
