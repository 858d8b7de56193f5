#include "platform/util/Environment.h"

#include <cstdlib>

namespace quellmar::platform {

std::string_view environmentVariable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace quellmar::platform
