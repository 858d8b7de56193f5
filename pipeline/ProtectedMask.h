#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/Range.h"

namespace quellmar {

// A chunk with its protected stretches replaced by markers: the marker for
// index k ("ZQX" followed by k in decimal) stands for protectedTexts[k].
struct MaskedChunk {
  std::u16string text;
  std::vector<std::u16string> protectedTexts;

  friend bool operator==(const MaskedChunk&, const MaskedChunk&) = default;
};

// "ZQX0", "ZQX1", …
std::u16string protectionMarker(std::size_t index);

// Replaces the merged `ranges` of `text` (overlapping and touching ones
// become one; empty ones are ignored) by markers, in text order.
MaskedChunk maskProtected(std::u16string_view text, std::vector<text::Range> ranges);

// Puts the protected texts back into a model's reply, highest index first.
// None when a marker (matched regardless of case) is missing or repeated.
std::optional<std::u16string> unmaskProtected(std::u16string_view reply,
                                              const std::vector<std::u16string>& protectedTexts);

}  // namespace quellmar
