// The program's one generator: 15-bit draws of splitmix64, the acceptance
// uniform made of four of them, and a feed of fixed values for the tests.
#pragma once

#include <cstdint>

namespace ensembox {

constexpr int kRandomResolution = 32768;  // Random01 gives multiples of 1/32768
float Random01();                         // uniform on [0, 1)
// Uniform on (0, 1] in steps of 2^-53, for the acceptance test of a move: never
// 0, so no move is accepted regardless of its odds. Four 15-bit draws of the
// same generator; a fed value stands for one whole number.
double AcceptanceUniform();
void SeedRandom(uint32_t seed);
// Makes the next count draws return values[0..count-1] (the caller keeps the
// array); afterwards the generator goes on. nullptr ends a feed.
void FeedRandom(const float* values, int count);
int RandomFeedTaken();  // values of the current feed drawn so far

}  // namespace ensembox
