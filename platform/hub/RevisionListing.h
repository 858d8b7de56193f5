#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quellmar::platform {

// What the hub says a revision holds: its commit and its files.
struct RevisionListing {
  // Far above any model's snapshot; a longer listing is broken or hostile.
  static constexpr std::size_t maximumFiles = 100'000;

  std::string commit;
  // In the listing's order, each name once.
  std::vector<std::string> files;

  // Reads the hub's answer to /api/models/<repo>/revision/<revision>.
  // Throws HubError (invalidListing, also for more than maximumFiles files,
  // or unsafeName for any file name or commit that would leave the cache)
  // before anything is written.
  static RevisionListing parse(std::string_view json);

  bool operator==(const RevisionListing&) const = default;
};

}  // namespace quellmar::platform
