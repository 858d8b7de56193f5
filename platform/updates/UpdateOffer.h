#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "platform/updates/UpdateError.h"
#include "platform/updates/UpdateItem.h"

namespace quellmar::platform {

// A feed item that may be shown and installed: its version is printable
// text of at most 64 characters, its archive comes from an allowed address
// with a byte count and a signature.
struct UpdateOffer {
  std::uint64_t build = 0;
  std::string displayVersion;
  std::u16string notes;
  std::string archiveURL;
  std::uint64_t archiveLength = 0;
  std::string archiveSignature;

  static constexpr std::size_t maximumVersionLength = 64;

  // feedUnreadable for a bad version, archive address or length;
  // notVerified for a missing signature.
  static std::expected<UpdateOffer, UpdateError> from(const UpdateItem& item);
  friend bool operator==(const UpdateOffer&, const UpdateOffer&) = default;
};

}  // namespace quellmar::platform
