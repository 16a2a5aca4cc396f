// Whole files as strings, for tests that write a file and read it back.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace talvera::testing {

inline std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

}  // namespace talvera::testing
