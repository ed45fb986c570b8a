// The observables log of partibox: one row per measuring block.
#pragma once

#include <cstdint>

namespace partibox {

// The first comment line (seed and start values) and the header row.
void StartLog(uint64_t seed);
// One row with the results of the block just ended.
void LogBlock();

}  // namespace partibox
