#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/Range.h"

namespace quellmar {

// How the markers of a masked chunk are written: the prefix, then the
// index in decimal, padded with zeros to `width` digits. The default form is
// "ZQX0", "ZQX1", … "ZQX10", ….
struct MarkerForm {
  std::u16string prefix = u"ZQX";
  std::size_t width = 1;

  std::u16string marker(std::size_t index) const;

  friend bool operator==(const MarkerForm&, const MarkerForm&) = default;
};

// A chunk with its protected stretches replaced by markers: the marker for
// index k stands for protectedTexts[k].
struct MaskedChunk {
  std::u16string text;
  std::vector<std::u16string> protectedTexts;
  MarkerForm markers;

  friend bool operator==(const MaskedChunk&, const MaskedChunk&) = default;
};

// Replaces the merged `ranges` of `text` (overlapping and touching ones
// become one; empty ones are ignored) by markers, in text order. The markers
// are of the default form unless that would not unmask to `text` again (the
// text holds a marker already, or digits after a marker read as a later
// one); then they take a prefix the text does not hold, all of one width.
MaskedChunk maskProtected(std::u16string_view text, std::vector<text::Range> ranges);

// Puts the protected texts back into a model's reply, highest index first.
// None when a marker (matched regardless of case) is missing or repeated.
std::optional<std::u16string> unmaskProtected(std::u16string_view reply,
                                              const std::vector<std::u16string>& protectedTexts,
                                              const MarkerForm& markers = {});

}  // namespace quellmar
