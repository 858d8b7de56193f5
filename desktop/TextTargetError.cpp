#include "desktop/TextTargetError.h"

#include <fmt/core.h>

namespace quellmar::desktop {

std::optional<std::string> TextTargetError::message() const {
  switch (kind) {
    case Kind::tooLong: return fmt::format("That field is too long to correct ({} characters).", count);
    case Kind::appNotListed: return "Quellmar only corrects in the apps you listed.";
    case Kind::notTrusted: return "Quellmar needs accessibility access.";
    case Kind::focusMoved: return "Quellmar stopped because you switched apps.";
    default: return std::nullopt;
  }
}

std::string TextTargetError::description() const {
  const std::string name(rawValue(kind));
  switch (kind) {
    case Kind::tooLong: return fmt::format("{}(count: {})", name, count);
    case Kind::appDenied:
    case Kind::appNotListed: return fmt::format("{}(bundleID: \"{}\")", name, bundleID);
    default: return name;
  }
}

}  // namespace quellmar::desktop
