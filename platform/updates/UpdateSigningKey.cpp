/*
 * Checks detached Ed25519 signatures with libsodium, over bytes in memory or over a mapped file.
 * Key and signature text pass through the same strict decoder, which also makes sure libsodium is
 * initialised first. The file check maps the contents and hands them to the in-memory check, and a
 * failure on the way counts as a signature that does not match.
 */
#include "platform/updates/UpdateSigningKey.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace quellmar::platform {
namespace {

bool sodiumReady() {
  // sodium_init() returns 1 when the library was already initialised, so only a negative result is
  // a failure.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Decodes standard base64 (padding and surrounding blanks allowed) into
// exactly `size` bytes.
std::optional<std::vector<std::uint8_t>> decodeExactly(std::string_view base64, std::size_t size) {
  if (!sodiumReady()) return std::nullopt;
  std::vector<std::uint8_t> bytes(size + 3);
  std::size_t written = 0;
  const char* end = nullptr;
  if (sodium_base642bin(bytes.data(), bytes.size(), base64.data(), base64.size(), " \t\r\n", &written, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  // The decoder can stop at a character it does not know and still report success, so the end
  // check rejects trailing text. A 32-byte key takes 44 characters, a 64-byte signature 88.
  if (end != base64.data() + base64.size() || written != size) return std::nullopt;
  bytes.resize(size);
  return bytes;
}

struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

struct Mapping {
  void* address;
  std::size_t size;
  ~Mapping() {
    if (address != MAP_FAILED) ::munmap(address, size);
  }
};

}  // namespace

std::optional<UpdateSigningKey> UpdateSigningKey::fromBase64(std::string_view base64) {
  const auto bytes = decodeExactly(base64, keyBytes);
  if (!bytes) return std::nullopt;
  std::array<std::uint8_t, keyBytes> key{};
  std::copy(bytes->begin(), bytes->end(), key.begin());
  return UpdateSigningKey(key);
}

bool UpdateSigningKey::verifies(std::span<const std::uint8_t> data, std::string_view signatureBase64) const {
  const auto signature = decodeExactly(signatureBase64, crypto_sign_BYTES);
  if (!signature) return false;
  return crypto_sign_verify_detached(signature->data(), data.data(), data.size(), key_.data()) == 0;
}

bool UpdateSigningKey::verifiesFile(const std::filesystem::path& file, std::string_view signatureBase64) const {
  const FileDescriptor descriptor{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
  if (descriptor.fd < 0) return false;
  struct stat status {};
  if (::fstat(descriptor.fd, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  const auto size = static_cast<std::size_t>(status.st_size);
  // mmap() refuses a length of zero, so an empty file is checked as empty data.
  if (size == 0) return verifies({}, signatureBase64);
  const Mapping mapping{::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor.fd, 0), size};
  if (mapping.address == MAP_FAILED) return false;
  return verifies({static_cast<const std::uint8_t*>(mapping.address), size}, signatureBase64);
}

}  // namespace quellmar::platform
