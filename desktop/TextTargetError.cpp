#include "desktop/TextTargetError.h"

#include <fmt/core.h>

namespace quellmar::desktop {

std::optional<std::string> TextTargetError::message() const {
  switch (kind) {
    case Kind::tooLong: return fmt::format("That field is too long to correct ({} characters).", count);
    case Kind::appNotListed: return "Quellmar only corrects in the apps you listed.";
    case Kind::notTrusted: return "Quellmar needs accessibility access.";
    case Kind::focusMoved: return "Quellmar stopped because you switched apps.";
    case Kind::notShown:
      return fmt::format(
          "Quellmar cannot read fields in {} yet: it shows none to assistive programs. If it was started before "
          "accessibility was switched on, restart it.",
          appName.empty() ? "that app" : appName);
    case Kind::contentsNotShown:
      return fmt::format(
          "Quellmar cannot read fields in {} yet: it shows nothing inside its windows to assistive programs. "
          "Browsers and apps built on them show their fields when started with --force-renderer-accessibility.",
          appName.empty() ? "that app" : appName);
    default: return std::nullopt;
  }
}

std::string TextTargetError::description() const {
  const std::string name(rawValue(kind));
  switch (kind) {
    case Kind::tooLong: return fmt::format("{}(count: {})", name, count);
    case Kind::appDenied:
    case Kind::appNotListed:
    case Kind::notShown:
    case Kind::contentsNotShown: return fmt::format("{}(bundleID: \"{}\")", name, bundleID);
    default: return name;
  }
}

}  // namespace quellmar::desktop
