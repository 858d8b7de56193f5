#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quellmar::testing::peer {

// Pixels, as the accessibility interfaces exchange them.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// A stretch [start, end) of the field's text.
struct Span {
  std::int64_t start = 0;
  std::int64_t end = 0;
};

// The text field the peer shows: its text in UTF-16 units (the unit it
// answers offsets in, as Qt does), its caret and selection, and a layout of
// fixed cells, a line per paragraph, laid out from the field's top-left
// corner whether or not a line lies inside the field.
class PeerField {
 public:
  static constexpr int cellWidth = 8;
  static constexpr int lineHeight = 16;

  explicit PeerField(bool multiLine) : multiLine_(multiLine) {}

  bool isMultiLine() const { return multiLine_; }
  const std::u16string& text() const { return text_; }
  std::int64_t length() const { return static_cast<std::int64_t>(text_.size()); }
  // Puts the caret at the end, with nothing selected.
  void setText(std::u16string text);

  std::int64_t caret() const { return caret_; }
  // The selection, empty when nothing is selected (then at the caret).
  Span selection() const { return selection_; }
  // Offsets are clamped to the text; an empty span places the caret.
  void select(Span span);

  // What an editable text does: false when the offsets do not fit. The
  // caret and selection move with the text around them.
  bool remove(Span span);
  bool insert(std::int64_t at, const std::u16string& text);

  // The paragraph that holds `offset`, its line break included.
  Span lineAt(std::int64_t offset) const;
  std::int64_t lineCount() const { return static_cast<std::int64_t>(lineStarts_.size()); }

  // A character's cell, relative to the field's top-left corner; a line
  // break has no width.
  PixelRect characterRect(std::int64_t offset) const;
  // The offset whose cell holds the point (relative to the field), or -1.
  std::int64_t offsetAt(int x, int y) const;

 private:
  void replace(Span span, const std::u16string& text);
  void relayout();
  std::int64_t lineIndexOf(std::int64_t offset) const;

  bool multiLine_;
  std::u16string text_;
  std::vector<std::int64_t> lineStarts_{0};
  std::int64_t caret_ = 0;
  Span selection_;
};

}  // namespace quellmar::testing::peer
