#include "platform/hub/HubUrls.h"

#include <fmt/core.h>

namespace quellmar::platform {
namespace {

enum class Slashes { keep, encode };

std::string percentEncoded(std::string_view text, Slashes slashes) {
  std::string out;
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved || (c == '/' && slashes == Slashes::keep))
      out += static_cast<char>(c);
    else
      out += fmt::format("%{:02X}", c);
  }
  return out;
}

}  // namespace

std::string revisionListingUrl(std::string_view endpoint, const RepoId& repo, std::string_view revision) {
  return fmt::format("{}/api/models/{}/revision/{}", endpoint, percentEncoded(repo.text(), Slashes::keep),
                     percentEncoded(revision, Slashes::encode));
}

std::string resolveUrl(std::string_view endpoint, const RepoId& repo, std::string_view commit, std::string_view file) {
  return fmt::format("{}/{}/resolve/{}/{}", endpoint, percentEncoded(repo.text(), Slashes::keep),
                     percentEncoded(commit, Slashes::encode), percentEncoded(file, Slashes::keep));
}

}  // namespace quellmar::platform
