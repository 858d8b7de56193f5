#pragma once

#include <string>
#include <string_view>

#include "platform/hub/RepoId.h"

namespace quellmar::platform {

// <endpoint>/api/models/<repo>/revision/<revision>, the revision encoded
// as one path segment.
std::string revisionListingUrl(std::string_view endpoint, const RepoId& repo, std::string_view revision);

// <endpoint>/<repo>/resolve/<commit>/<file>.
std::string resolveUrl(std::string_view endpoint, const RepoId& repo, std::string_view commit, std::string_view file);

}  // namespace quellmar::platform
