// xmllint's verdict on a SEPA file against one of the ISO schemas kept in
// tests/payments/schemas (TALVERA_SEPA_SCHEMAS names the directory).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_dir.h"

namespace talvera::testing {

// 0 when the file is valid; otherwise xmllint's complaint is a test failure.
inline int SchemaCheck(const std::string& xml, const char* schema) {
  TempDir dir;
  const std::string file = dir / "datei.xml";
  std::ofstream(file, std::ios::binary) << xml;
  const std::string command = std::string("xmllint --noout --schema " TALVERA_SEPA_SCHEMAS "/") + schema +
                              " " + file + " 2>" + (dir / "fehler.txt");
  const int rc = std::system(command.c_str());
  if (rc != 0) {
    std::ifstream errors(dir / "fehler.txt");
    ADD_FAILURE() << std::string(std::istreambuf_iterator<char>(errors), {}) << xml;
  }
  return rc;
}

}  // namespace talvera::testing
