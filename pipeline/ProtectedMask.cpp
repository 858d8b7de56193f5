#include "pipeline/ProtectedMask.h"

#include <algorithm>

#include "platform/text/AsciiCase.h"
#include "platform/text/Utf.h"

namespace quellmar {

namespace {

std::vector<text::Range> merged(std::vector<text::Range> ranges) {
  std::ranges::sort(ranges, {}, &text::Range::start);
  std::vector<text::Range> out;
  for (const text::Range range : ranges) {
    if (range.empty()) continue;
    if (!out.empty() && range.start <= out.back().end) {
      out.back().end = std::max(out.back().end, range.end);
    } else {
      out.push_back(range);
    }
  }
  return out;
}

}  // namespace

std::u16string protectionMarker(std::size_t index) { return u"ZQX" + text::fromUtf8(std::to_string(index)); }

MaskedChunk maskProtected(std::u16string_view text, std::vector<text::Range> ranges) {
  MaskedChunk masked;
  std::size_t copied = 0;
  for (const text::Range range : merged(std::move(ranges))) {
    masked.text.append(text.substr(copied, range.start - copied));
    masked.text.append(protectionMarker(masked.protectedTexts.size()));
    masked.protectedTexts.emplace_back(text::slice(text, range));
    copied = range.end;
  }
  masked.text.append(text.substr(copied));
  return masked;
}

std::optional<std::u16string> unmaskProtected(std::u16string_view reply,
                                              const std::vector<std::u16string>& protectedTexts) {
  std::u16string restored(reply);
  for (std::size_t index = protectedTexts.size(); index-- > 0;) {
    const std::u16string marker = protectionMarker(index);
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
