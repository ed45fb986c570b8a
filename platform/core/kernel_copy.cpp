// The kernel copy chosen once for the run, from the CPU and KERNEL_COPY.
#include "platform/kernel_copy.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace platform {

// Outside x86-64 GCC-compatible builds the AVX cases drop out and fall to default, so only kPlain
// is runnable.
bool CpuRuns(KernelCopy copy) {
  switch (copy) {
    case KernelCopy::kPlain:
      return true;
#if defined(__x86_64__) && defined(__GNUC__)
    case KernelCopy::kAvx2:
      return __builtin_cpu_supports("avx2");
    case KernelCopy::kAvx512:
      // The x86-64-v4 level: what the AVX-512 copies are compiled for.
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl") &&
             __builtin_cpu_supports("avx512cd");
#endif
    default:
      return false;
  }
}

// These strings are also what Choose matches KERNEL_COPY against, so changing one changes the
// accepted setting.
const char* KernelCopyName(KernelCopy copy) {
  switch (copy) {
    case KernelCopy::kAvx2:
      return "avx2";
    case KernelCopy::kAvx512:
      return "avx512";
    default:
      return "plain";
  }
}

namespace {

KernelCopy Choose() {
  KernelCopy best = KernelCopy::kPlain;
  // Order matters: the last runnable copy wins, so a CPU with AVX2 but not the full AVX-512 set
  // ends at kAvx2.
  for (KernelCopy copy : {KernelCopy::kAvx2, KernelCopy::kAvx512}) {
    if (CpuRuns(copy)) best = copy;
  }
  const char* wanted = std::getenv("KERNEL_COPY");
  if (wanted == nullptr || *wanted == '\0') return best;
  for (KernelCopy copy : {KernelCopy::kPlain, KernelCopy::kAvx2, KernelCopy::kAvx512}) {
    if (std::strcmp(wanted, KernelCopyName(copy)) != 0) continue;
    if (CpuRuns(copy)) return copy;
    std::fprintf(stderr, "KERNEL_COPY=%s: this CPU cannot run it; taking %s\n",
                 KernelCopyName(copy), KernelCopyName(best));
    // Falls back to the best copy, not the plain one: avx512 asked for on an AVX2-only CPU gives
    // avx2.
    return best;
  }
  // Reached when no name matched exactly; "AVX2" in capitals ends here too.
  std::fprintf(stderr, "KERNEL_COPY must be plain, avx2 or avx512; taking %s\n",
               KernelCopyName(best));
  return best;
}

}  // namespace

KernelCopy ChosenKernelCopy() {
  // The static is initialised once, even with concurrent first calls, so later changes to the
  // environment have no effect.
  static const KernelCopy chosen = Choose();
  return chosen;
}

}  // namespace platform
