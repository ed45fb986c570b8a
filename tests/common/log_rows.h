// Reading back an observables log in the program tests.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace test_common {

inline std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The metadata's lines without the input record's (which carry a poll, not a row).
inline std::vector<std::string> ReadNoteLines(const std::string& path) {
  std::vector<std::string> lines;
  for (std::string& line : ReadLines(path)) {
    if (line.rfind("# input ", 0) != 0) lines.push_back(std::move(line));
  }
  return lines;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The comma-separated fields of a row, empty ones included.
inline std::vector<std::string> Fields(const std::string& row) {
  std::vector<std::string> fields;
  std::string field;
  for (char c : row) {
    if (c == ',') {
      fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  fields.push_back(field);
  return fields;
}

}  // namespace test_common
