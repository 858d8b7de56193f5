#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace quellmar::testing {

// What a shell command writes to its standard output, byte for byte.
inline std::string commandOutput(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string output;
  char buffer[65536];
  while (pipe) {
    const auto got = std::fread(buffer, 1, sizeof buffer, pipe.get());
    if (got == 0) break;
    output.append(buffer, got);
  }
  return output;
}

}  // namespace quellmar::testing
