// The observables log of partibox: one row per measuring block.
#pragma once

#include <cstdint>

namespace partibox {

// The log's header row.
extern const char* const kLogHeader;
// The log's metadata: seed, start values, parameters and walls.
void StartLog(uint64_t seed);
// The parameters of the menu, from the next row on.
void NoteParameters();
// The kinds of the acting walls, from the next row on.
void NoteWalls();
// One measurement with the results of the block just ended (a row when due).
void LogBlock();

}  // namespace partibox
