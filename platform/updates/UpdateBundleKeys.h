#pragma once

#include <string_view>

namespace quellmar::platform {

// The updater's two keys in the bundle's information dictionary: the
// address of the update feed and the base64 Ed25519 public key that every
// feed and archive must be signed with.
inline constexpr std::string_view updateFeedKey = "UpdateFeedURL";
inline constexpr std::string_view updatePublicKeyKey = "UpdatePublicKey";

}  // namespace quellmar::platform
