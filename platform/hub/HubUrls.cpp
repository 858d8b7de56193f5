/*
 * Formats the hub's listing and download URLs, percent-encoding each part but not the endpoint,
 * which must come without a trailing "/".
 */
#include "platform/hub/HubUrls.h"

#include <fmt/core.h>

#include "platform/util/PercentEncoding.h"

namespace quellmar::platform {

// The repository keeps its "/", while a revision such as "refs/pr/1" must not split into several
// segments.
std::string revisionListingUrl(std::string_view endpoint, const RepoId& repo, std::string_view revision) {
  return fmt::format("{}/api/models/{}/revision/{}", endpoint, percentEncoded(repo.text(), "/"),
                     percentEncoded(revision));
}

std::string resolveUrl(std::string_view endpoint, const RepoId& repo, std::string_view commit, std::string_view file) {
  return fmt::format("{}/{}/resolve/{}/{}", endpoint, percentEncoded(repo.text(), "/"),
                     percentEncoded(commit), percentEncoded(file, "/"));
}

}  // namespace quellmar::platform
