#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quellmar::platform {

// What the hub says a revision holds: its commit and its files.
struct RevisionListing {
  std::string commit;
  std::vector<std::string> files;

  // Reads the hub's answer to /api/models/<repo>/revision/<revision>.
  // Throws HubError (invalidListing, or unsafeName for any file name or
  // commit that would leave the cache) before anything is written.
  static RevisionListing parse(std::string_view json);

  bool operator==(const RevisionListing&) const = default;
};

}  // namespace quellmar::platform
