/*
 * Builds a path under the settings folder of the compile-time test data directory and reads a
 * fixture whole, as raw bytes.
 */
#pragma once
// Reads the settings fixtures of tests/data/settings.

#include <fstream>
#include <iterator>
#include <string>

namespace quillo {

inline std::string TestDataPath(const std::string& name) {
  return std::string(QUILLO_TEST_DATA) + "/settings/" + name;
}

inline std::string ReadTestData(const std::string& name) {
  std::ifstream in(TestDataPath(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace quillo
