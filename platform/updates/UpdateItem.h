#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quellmar::platform {

// The archive of one published build, as the feed describes it.
struct UpdateEnclosure {
  std::string url;
  std::string length;     // decimal byte count, as written in the feed
  std::string signature;  // base64 Ed25519 signature of the archive's bytes
  friend bool operator==(const UpdateEnclosure&, const UpdateEnclosure&) = default;
};

// One item of the update feed, as written; only the build number is read
// strictly, the rest is checked when the item is offered (UpdateOffer).
struct UpdateItem {
  std::uint64_t build = 0;
  std::string displayVersion;
  std::optional<std::string> channel;  // none: the default channel
  std::string notes;                   // plain text
  std::optional<UpdateEnclosure> enclosure;
  friend bool operator==(const UpdateItem&, const UpdateItem&) = default;
};

}  // namespace quellmar::platform
