/*
 * Makes UUIDs from a pseudo-random generator seeded by the system and writes them as text.
 */
#include "platform/util/Uuid.h"

#include <random>

namespace quellmar {

Uuid Uuid::random() {
  // Each thread seeds a generator of its own once, so no lock is needed.
  thread_local std::mt19937_64 generator{[] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }()};
  Uuid uuid;
  for (std::size_t i = 0; i < uuid.bytes_.size(); i += 8) {
    std::uint64_t value = generator();
    for (std::size_t k = 0; k < 8; ++k) uuid.bytes_[i + k] = static_cast<std::uint8_t>(value >> (8 * k));
  }
  // Sets version 4 and the RFC variant: 0xAB in byte 6 becomes 0x4B, 0xFF in byte 8 becomes 0xBF.
  uuid.bytes_[6] = static_cast<std::uint8_t>((uuid.bytes_[6] & 0x0F) | 0x40);
  uuid.bytes_[8] = static_cast<std::uint8_t>((uuid.bytes_[8] & 0x3F) | 0x80);
  return uuid;
}

std::string Uuid::toString() const {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  // 32 digits and 4 dashes.
  out.reserve(36);
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(digits[bytes_[i] >> 4]);
    out.push_back(digits[bytes_[i] & 0x0F]);
  }
  return out;
}

}  // namespace quellmar
