/*
 * Computes SHA-256 with an OpenSSL digest context, which is kept in this file so that the header
 * needs no OpenSSL; it is ready for input after construction and after each digest.
 */
#include "platform/hub/linux/Sha256.h"

#include <fmt/core.h>
#include <openssl/evp.h>

#include <stdexcept>

namespace quellmar::platform {

struct Sha256::Context {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
  if (!context_->md) throw std::bad_alloc();
  reset();
}

// Defaulted here because unique_ptr needs the complete Context to delete it.
Sha256::~Sha256() = default;

void Sha256::reset() {
  if (EVP_DigestInit_ex(context_->md.get(), EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 is not available");
}

void Sha256::update(std::span<const char> bytes) { EVP_DigestUpdate(context_->md.get(), bytes.data(), bytes.size()); }

std::string Sha256::hexDigest() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(context_->md.get(), digest, &length);
  std::string hex;
  // Two digits per byte keep leading zeros: 0x0a gives "0a", and 32 bytes give 64 characters.
  for (unsigned int i = 0; i < length; ++i) hex += fmt::format("{:02x}", digest[i]);
  reset();
  return hex;
}

}  // namespace quellmar::platform
