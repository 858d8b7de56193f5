#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace quellmar::platform {

// Response headers by lower-case name.
using HttpHeaders = std::map<std::string, std::string, std::less<>>;

// What the hub's resolve answer says of one file.
struct RemoteFile {
  std::string etag;  // the blob's name in the cache
  std::uint64_t size = 0;
  bool isLargeFile = false;  // stored in large-file storage: the etag is its SHA-256

  // Reads the headers of a HEAD on /<repo>/resolve/<commit>/<file>.
  // Throws HubError: missingMetadata, or unsafeName for an etag that is no
  // plain file name.
  static RemoteFile fromHeaders(const HttpHeaders& headers, std::string_view fileName);

  bool operator==(const RemoteFile&) const = default;
};

}  // namespace quellmar::platform
