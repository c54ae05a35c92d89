#pragma once
// Where tests find the oreworks program: $OREWORKS_BIN (set by CTest), else the build folder.
#include <cstdlib>
#include <string>

namespace testing_support {

inline std::string ProgramDir() {
  const char* env = std::getenv("OREWORKS_BIN");
  return env && *env ? env : OREWORKS_TEST_BIN_DIR;
}

inline std::string ProgramPath() { return ProgramDir() + "/oreworks"; }

}  // namespace testing_support
