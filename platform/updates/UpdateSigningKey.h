#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace quellmar::platform {

// The Ed25519 public key that update feeds and archives are signed with.
// Signatures are detached, 64 bytes, written in standard base64.
class UpdateSigningKey {
 public:
  static constexpr std::size_t keyBytes = 32;

  // None unless `base64` decodes to exactly 32 bytes.
  static std::optional<UpdateSigningKey> fromBase64(std::string_view base64);

  // Whether `signatureBase64` is this key's signature of exactly `data`.
  bool verifies(std::span<const std::uint8_t> data, std::string_view signatureBase64) const;
  // The same over a file's whole contents, mapped rather than read; false
  // when the file cannot be read.
  bool verifiesFile(const std::filesystem::path& file, std::string_view signatureBase64) const;

 private:
  explicit UpdateSigningKey(const std::array<std::uint8_t, keyBytes>& key) : key_(key) {}
  std::array<std::uint8_t, keyBytes> key_;
};

}  // namespace quellmar::platform
