/*
 * Hides protected stretches behind markers before a model sees the text, and puts them back into
 * its reply. Masking merges the ranges, tries the default markers and proves them by unmasking at
 * once; if that does not give the text back, it masks again with a prefix the text lacks. A reply
 * has to be unmasked with the marker form its chunk was masked with.
 */
#include "pipeline/ProtectedMask.h"

#include <algorithm>

#include "platform/text/AsciiCase.h"
#include "platform/text/Utf.h"

namespace quellmar {

namespace {

// Sorting by start means that only the last range kept can meet the next one: [2,5), [5,8) and
// [1,3) become [1,8).
std::vector<text::Range> merged(std::vector<text::Range> ranges) {
  std::ranges::sort(ranges, {}, &text::Range::start);
  std::vector<text::Range> out;
  for (const text::Range range : ranges) {
    if (range.empty()) continue;
    if (!out.empty() && range.start <= out.back().end) {
      // The larger end wins because a range may lie inside the one before it: [0,10) followed by
      // [2,4) stays [0,10).
      out.back().end = std::max(out.back().end, range.end);
    } else {
      out.push_back(range);
    }
  }
  return out;
}

// The ranges must be sorted and disjoint, or range.start - copied would wrap.
MaskedChunk maskedWith(std::u16string_view text, const std::vector<text::Range>& merged, MarkerForm markers) {
  MaskedChunk masked{.markers = std::move(markers)};
  std::size_t copied = 0;
  for (const text::Range range : merged) {
    masked.text.append(text.substr(copied, range.start - copied));
    // The marker takes the current size as its index, so it has to be written before its text is
    // added.
    masked.text.append(masked.markers.marker(masked.protectedTexts.size()));
    masked.protectedTexts.emplace_back(text::slice(text, range));
    copied = range.end;
  }
  masked.text.append(text.substr(copied));
  return masked;
}

// "ZQX", "ZQXX", … : the first the text does not hold in any case. Such a
// prefix meets itself nowhere but at the start, so in the masked text it
// begins exactly the markers; equal widths keep "ZQX1" and a digit after
// it from reading as "ZQX12".
MarkerForm absentMarkerForm(std::u16string_view text, std::size_t count) {
  MarkerForm form;
  while (text::findIgnoringAsciiCase(text, form.prefix) != std::u16string_view::npos) form.prefix.push_back(u'X');
  // The width is that of the highest index: 12 stretches end at 11, so two digits. The count is
  // never zero here, since a text without stretches passes the first round trip.
  form.width = std::to_string(count - 1).size();
  return form;
}

}  // namespace

std::u16string MarkerForm::marker(std::size_t index) const {
  std::string digits = std::to_string(index);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return prefix + text::fromUtf8(digits);
}

MaskedChunk maskProtected(std::u16string_view text, std::vector<text::Range> ranges) {
  const std::vector<text::Range> stretches = merged(std::move(ranges));
  MaskedChunk masked = maskedWith(text, stretches, {});
  // "ZQX0 `a`" with the code protected becomes "ZQX0 ZQX0"; the repeated marker gives none, which
  // never equals the text.
  if (unmaskProtected(masked.text, masked.protectedTexts) == text) return masked;
  return maskedWith(text, stretches, absentMarkerForm(text, stretches.size()));
}

std::optional<std::u16string> unmaskProtected(std::u16string_view reply,
                                              const std::vector<std::u16string>& protectedTexts,
                                              const MarkerForm& markers) {
  std::u16string restored(reply);
  // Counting down matters because "ZQX1" also begins "ZQX12": the longer marker must be gone
  // before the shorter one is searched for.
  for (std::size_t index = protectedTexts.size(); index-- > 0;) {
    const std::u16string marker = markers.marker(index);
    const std::size_t found = text::findIgnoringAsciiCase(restored, marker);
    if (found == std::u16string::npos) return std::nullopt;
    if (text::findIgnoringAsciiCase(restored, marker, found + marker.size()) != std::u16string::npos) {
      return std::nullopt;
    }
    restored.replace(found, marker.size(), protectedTexts[index]);
  }
  return restored;
}

}  // namespace quellmar
