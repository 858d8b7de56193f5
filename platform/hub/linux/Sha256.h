#pragma once

#include <memory>
#include <span>
#include <string>

namespace quellmar::platform {

// An incremental SHA-256 (OpenSSL libcrypto).
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void reset();
  void update(std::span<const char> bytes);
  // Lower-case hex of what was fed since the last reset.
  std::string hexDigest();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

}  // namespace quellmar::platform
