#pragma once

#include "platform/accessibility/linux/AccessibleTree.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quellmar::platform {

// Converts between the UTF-16 offsets of the interface and the offsets an
// application counts its text in: code points (GTK, Chromium) or UTF-16
// units (Qt). The unit is told from the reported character count against
// the text itself; a text whose count matches neither converts nothing.
class ToolkitOffsets {
 public:
  explicit ToolkitOffsets(ReportedText reported);

  const std::u16string& text() const { return text_; }
  bool isKnown() const { return unit_ != Unit::unknown; }

  // None when the offset lies outside the text or splits a surrogate pair.
  std::optional<std::int64_t> toToolkit(std::int64_t utf16Offset) const;
  std::optional<std::int64_t> fromToolkit(std::int64_t toolkitOffset) const;

 private:
  enum class Unit { utf16, codePoints, unknown };
  std::u16string text_;
  Unit unit_;
};

}  // namespace quellmar::platform
