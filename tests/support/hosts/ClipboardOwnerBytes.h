#pragma once

#include <cstddef>
#include <string>

namespace quellmar::testing {

// The data the clipboard owner host offers as its `index`th type: `size`
// bytes of a pattern of its own, every byte value among them.
inline std::string ownerBytes(std::size_t size, std::size_t index) {
  std::string bytes(size, '\0');
  for (std::size_t at = 0; at < size; ++at) bytes[at] = static_cast<char>((at * 131 + index * 17 + at / 251) & 0xFF);
  return bytes;
}

}  // namespace quellmar::testing
