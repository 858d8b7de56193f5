/*
 * Recognises the two schemes an update address may have and refuses addresses with blanks in them
 * or without a host.
 */
#include "platform/updates/UpdateAddress.h"

#include <algorithm>
#include <cctype>

namespace quellmar::platform {
namespace {

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           // tolower is undefined for negative values, which a plain char may hold.
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

// The host part ends at a port, a path, a query or a fragment.
std::string_view hostOf(std::string_view rest) {
  return rest.substr(0, rest.find_first_of(":/?#"));
}

}  // namespace

std::string_view updateAddressScheme(std::string_view url) {
  if (startsWithIgnoringCase(url, "https://")) return "https";
  if (startsWithIgnoringCase(url, "http://")) return "http";
  return {};
}

bool isAllowedUpdateAddress(std::string_view url) {
  if (url.find_first_of(" \t\r\n") != std::string_view::npos) return false;
  const std::string_view scheme = updateAddressScheme(url);
  if (scheme.empty()) return false;
  // The 3 skips "://": for https the host starts at 5 + 3 = 8.
  const std::string_view host = hostOf(url.substr(scheme.size() + 3));
  if (host.empty() || host.find('@') != std::string_view::npos) return false;
  return scheme == "https" || host == "127.0.0.1";
}

}  // namespace quellmar::platform
