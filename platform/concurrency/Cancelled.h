#pragma once

#include <exception>

namespace quellmar::platform {

// The one error every layer lets pass unchanged: the work was cancelled.
struct Cancelled : std::exception {
  const char* what() const noexcept override { return "cancelled"; }
};

}  // namespace quellmar::platform
