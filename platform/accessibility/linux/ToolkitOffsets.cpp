/*
 * Translates text offsets between UTF-16 and an application's own unit. The constructor settles
 * the unit once, and both conversions rely on it and on the stored text, which must be the text
 * the offsets refer to. The end of the text is a valid offset both ways.
 */
#include "platform/accessibility/linux/ToolkitOffsets.h"

#include "platform/text/Utf.h"

namespace quellmar::platform {

namespace {

bool isTrail(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

ToolkitOffsets::ToolkitOffsets(ReportedText reported) : text_(std::move(reported.text)) {
  // Without surrogate pairs both counts agree, and either unit would convert alike.
  if (reported.count == static_cast<std::int64_t>(text_.size())) {
    unit_ = Unit::utf16;
  } else if (reported.count == static_cast<std::int64_t>(text::scalarCount(text_))) {
    unit_ = Unit::codePoints;
  } else {
    unit_ = Unit::unknown;
  }
}

std::optional<std::int64_t> ToolkitOffsets::toToolkit(std::int64_t utf16Offset) const {
  if (unit_ == Unit::unknown || utf16Offset < 0 || utf16Offset > static_cast<std::int64_t>(text_.size()))
    return std::nullopt;
  const auto offset = static_cast<std::size_t>(utf16Offset);
  if (offset < text_.size() && isTrail(text_[offset])) return std::nullopt;
  if (unit_ == Unit::utf16) return utf16Offset;
  std::int64_t trails = 0;
  // A pair is two units but one code point: for "a", a pair and "b", offset 3 has one trail before
  // it and becomes 2.
  for (std::size_t index = 0; index < offset; ++index) trails += isTrail(text_[index]) ? 1 : 0;
  return utf16Offset - trails;
}

std::optional<std::int64_t> ToolkitOffsets::fromToolkit(std::int64_t toolkitOffset) const {
  if (unit_ == Unit::unknown || toolkitOffset < 0) return std::nullopt;
  if (unit_ == Unit::utf16) {
    if (toolkitOffset > static_cast<std::int64_t>(text_.size())) return std::nullopt;
    const auto offset = static_cast<std::size_t>(toolkitOffset);
    if (offset < text_.size() && isTrail(text_[offset])) return std::nullopt;
    return toolkitOffset;
  }
  std::size_t index = 0;
  // Each step passes one code point, taking a pair whole: in the same text, 2 leads back to 3.
  for (std::int64_t scalars = 0; scalars < toolkitOffset; ++scalars) {
    if (index >= text_.size()) return std::nullopt;
    ++index;
    if (index < text_.size() && isTrail(text_[index])) ++index;
  }
  return static_cast<std::int64_t>(index);
}

}  // namespace quellmar::platform
