#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quellmar::platform {

// The `index`-th `bits`-bit value of a row of MLX's packed 32-bit words,
// which form one little-endian bit stream: a value may straddle two words.
// `rowWords` need not be aligned.
inline std::uint32_t unpackMlxValue(const std::byte* rowWords, std::uint64_t index, unsigned bits) {
  auto word = [&](std::uint64_t at) {
    std::uint32_t value;
    std::memcpy(&value, rowWords + at * 4, 4);
    return std::uint64_t{value};
  };
  const auto firstBit = index * bits;
  auto window = word(firstBit / 32);
  if (firstBit % 32 + bits > 32) window |= word(firstBit / 32 + 1) << 32;
  return static_cast<std::uint32_t>((window >> (firstBit % 32)) & ((1u << bits) - 1));
}

}  // namespace quellmar::platform
