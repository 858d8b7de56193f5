// Masking then unmasking gives every text back: the first byte is the number
// of ranges, the next two bytes per range its ends (scaled to the text), the
// rest the text in UTF-8.
#include <cstdint>
#include <string_view>

#include "pipeline/ProtectedMask.h"
#include "platform/text/Utf.h"

using namespace quellmar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t count = std::min<std::size_t>(data[0] % 32, (size - 1) / 2);
  const std::u16string text =
      text::fromUtf8({reinterpret_cast<const char*>(data + 1 + 2 * count), size - 1 - 2 * count});
  std::vector<text::Range> ranges;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t a = data[1 + 2 * i] * (text.size() + 1) / 256;
    const std::size_t b = data[2 + 2 * i] * (text.size() + 1) / 256;
    ranges.push_back({std::min(a, b), std::max(a, b)});
  }
  const MaskedChunk masked = maskProtected(text, ranges);
  if (unmaskProtected(masked.text, masked.protectedTexts, masked.markers) != text) __builtin_trap();
  return 0;
}
