// Which copy of a hand-vectorised kernel runs: plain, AVX2 or AVX-512. Chosen once, from
// what the CPU runs, or forced by the environment variable KERNEL_COPY (plain, avx2, avx512)
// so that tests can hold every copy to the plain one's bits.
#pragma once

namespace platform {

enum class KernelCopy { kPlain = 0, kAvx2 = 1, kAvx512 = 2 };

// True when this CPU (and this build) can run the copy.
bool CpuRuns(KernelCopy copy);

// The copy every dispatched kernel takes: KERNEL_COPY when the CPU runs it, else the best the
// CPU runs. Read once; a value that is unknown or that the CPU cannot run is said on stderr.
KernelCopy ChosenKernelCopy();

// The copy's name as KERNEL_COPY writes it.
const char* KernelCopyName(KernelCopy copy);

}  // namespace platform
