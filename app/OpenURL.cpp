/*
 * Checks links and routes them to whoever has registered to handle them. A handler type has one
 * slot, filled by install and emptied when its subscription ends; a later registration replaces
 * the earlier. openURL sends the accessibility link to its own handler, stops at the model link,
 * and passes other valid links to openLink. A handler has to be registered before its link is
 * opened, or nothing opens.
 */
#include "app/OpenURL.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/concurrency/MainThread.h"
#include "platform/log/Logger.h"

namespace quellmar {

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Unreserved and reserved characters of RFC 3986.
bool isURLCharacter(char c) {
  return isAsciiLetter(c) || isDigit(c) || std::string_view("-._~:/?#[]@!$&'()*+,;=").find(c) != std::string_view::npos;
}

// The one handler of its kind (the Accessibility-list link's, or the
// opener of other links); shared so that a subscription may outlive a
// later one.
template <class Handler>
std::shared_ptr<Handler>& installed() {
  static std::shared_ptr<Handler> handler;
  return handler;
}

template <class Handler>
platform::Subscription install(Handler handler) {
  auto registered = std::make_shared<Handler>(std::move(handler));
  installed<Handler>() = registered;
  std::weak_ptr<Handler> weak = registered;
  // Once a later install has replaced the handler, the weak pointer no longer matches the slot, so
  // ending an old subscription leaves the newer handler in place.
  return platform::Subscription([weak] {
    if (installed<Handler>() == weak.lock()) installed<Handler>().reset();
  });
}

}  // namespace

bool isValidURL(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || !isAsciiLetter(text.front())) return false;
  const std::string_view scheme = text.substr(0, colon);
  if (!std::ranges::all_of(scheme, [](char c) { return isAsciiLetter(c) || isDigit(c) || c == '+' || c == '-' || c == '.'; }))
    return false;
  for (std::size_t i = colon + 1; i < text.size(); ++i) {
    if (text[i] == '%') {
      // Both digits must exist: `a:%4` fails the length test, while `a:%41` passes and the scan
      // moves past the digits.
      if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2])) return false;
      i += 2;
    } else if (!isURLCharacter(text[i])) {
      return false;
    }
  }
  return true;
}

void openURL(std::string_view text) {
  platform::assertMainThread();
  if (!isValidURL(text)) return;
  const auto& log = platform::Logger::permissions();
  if (text == accessibilitySettingsURL) {
    // The copied pointer keeps the handler alive through its own call, even if that call ends the
    // subscription.
    if (const auto handler = installed<std::function<void()>>()) (*handler)();
    return;
  }
  if (text == appleIntelligenceSettingsURL) {
    log.info("Not opening {}: the on-device model is part of Quellmar on this desktop", text);
    return;
  }
  if (auto opened = openLink(std::string(text)); !opened) log.error("Could not open {}: {}", text, opened.error());
}

platform::Subscription handleAccessibilitySettingsLink(std::function<void()> handler) {
  return install(std::move(handler));
}

platform::Subscription openLinksWith(LinkOpener opener) { return install(std::move(opener)); }

std::expected<void, std::string> openLink(const std::string& url) {
  const auto opener = installed<LinkOpener>();
  if (!opener) return std::unexpected("nothing opens links");
  return (*opener)(url);
}

}  // namespace quellmar
