// Shared helpers of the platform tests: scripted runs and the picture as data.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless.h"
#include "platform/platform.h"

namespace platform_test {

constexpr int kReturned = -1;  // the body ended without ending the program

// Loads the script (echo off) and runs body as a program would; the exit code.
inline int RunScripted(const std::string& script, const std::function<void()>& body) {
  std::string error;
  EXPECT_TRUE(platform::headless::LoadScript(script, &error)) << error;
  platform::SetStdoutEcho(false);
  try {
    body();
  } catch (const platform::ProgramExit& exit) {
    return exit.code;
  }
  return kReturned;
}

// A fresh picture: empty script, graphics mode, everything black.
inline void FreshPicture() {
  std::string error;
  ASSERT_TRUE(platform::headless::LoadScript("", &error)) << error;
  platform::SetStdoutEcho(false);
  platform::SetMode(platform::Mode::graphics);
}

using Points = std::vector<std::pair<int, int>>;

inline Points LitPixels() {
  Points points;
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      if (platform::GetPixel(x, y) != 0) points.emplace_back(x, y);
    }
  }
  return points;
}

inline std::string TextRow(int row) {
  std::string line;
  for (int column = 0; column < platform::kTextColumns; ++column) {
    line += platform::TextCharAt(column, row);
  }
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

inline uint64_t Fnv1a(const uint8_t* data, size_t size) {
  uint64_t hash = 14695981039346656037ULL;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ULL;
  return hash;
}

}  // namespace platform_test
