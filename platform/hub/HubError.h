#pragma once

#include <string_view>

#include "platform/util/CaseError.h"
#include "platform/util/CaseNames.h"

namespace quellmar::platform {

enum class HubErrorKind {
  invalidListing,    // the file listing is not the JSON the hub gives
  unsafeName,        // a file name, revision, commit or etag that would leave the cache
  missingMetadata,   // a file without a usable etag, size or hash
  httpStatus,        // the hub answered with an error status
  tooManyRedirects,  // a redirect loop or an over-long redirect chain
  incompleteBody,    // more or fewer bytes than announced
  hashMismatch,      // the content does not match the hub's SHA-256
  network,           // the connection failed or stalled
  fileSystem,        // the cache could not be written
};

}  // namespace quellmar::platform

namespace quellmar {

template <>
struct CaseNameTable<platform::HubErrorKind> {
  static constexpr CaseNames<platform::HubErrorKind, 9> names{{{
      {platform::HubErrorKind::invalidListing, "invalidListing"},
      {platform::HubErrorKind::unsafeName, "unsafeName"},
      {platform::HubErrorKind::missingMetadata, "missingMetadata"},
      {platform::HubErrorKind::httpStatus, "httpStatus"},
      {platform::HubErrorKind::tooManyRedirects, "tooManyRedirects"},
      {platform::HubErrorKind::incompleteBody, "incompleteBody"},
      {platform::HubErrorKind::hashMismatch, "hashMismatch"},
      {platform::HubErrorKind::network, "network"},
      {platform::HubErrorKind::fileSystem, "fileSystem"},
  }}};
};

}  // namespace quellmar

namespace quellmar::platform {

// A download failed; no file it was fetching counts as complete. The one
// error of its kind with a payload beside the detail: the HTTP status.
class HubError : public CaseError<HubErrorKind> {
 public:
  HubError(HubErrorKind kind, std::string_view detail, long httpStatus = 0)
      : CaseError(kind, detail), httpStatus_(httpStatus) {}

  // The status of an httpStatus error, else 0.
  long httpStatus() const { return httpStatus_; }

 private:
  long httpStatus_;
};

}  // namespace quellmar::platform
