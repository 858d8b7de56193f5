#pragma once

#include "platform/accessibility/AccessibilityError.h"
#include "platform/accessibility/AccessibleElement.h"
#include "platform/accessibility/AttributeValue.h"
#include "platform/accessibility/linux/AtspiConstants.h"

#include <asio/awaitable.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace quellmar::platform {

template <class T>
using TreeResult = std::expected<T, AccessibilityError>;

// A stretch of text in the application's own offsets (code points for GTK
// and Chromium, UTF-16 units for Qt).
struct TextSpan {
  std::int64_t start = 0;
  std::int64_t end = 0;
  friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

// What the attribute mapping reads of one object.
struct ObjectInfo {
  atspi::Role role = atspi::Role::invalid;
  atspi::States states;
  bool hasText = false;
  // EditableText, where its calls take effect (see AtspiTree).
  bool hasEditableText = false;
  bool hasHypertext = false;
  // Its text says it can be edited where its states do not (asked of
  // focused objects only): WebKit marks a document in design mode so.
  bool textSaysEditable = false;
  std::u16string name;

  bool isEditable() const {
    return (states.has(atspi::State::editable) || textSaysEditable) && !states.has(atspi::State::readOnly);
  }
};

// The text as the application reports it: `count` is its character count
// in the application's unit, which tells that unit apart.
struct ReportedText {
  std::u16string text;
  std::int64_t count = 0;
};

// One application's accessible objects, each named by a path, as the
// attribute mapping asks for them: raw AT-SPI answers in the application's
// own offsets and coordinates turned to screen pixels. Two trees exist:
// another application's over the accessibility bus, and this process's own
// windows in process. A tree lives for one session.
class AccessibleTree {
 public:
  AccessibleTree() = default;
  AccessibleTree(const AccessibleTree&) = delete;
  AccessibleTree& operator=(const AccessibleTree&) = delete;
  virtual ~AccessibleTree() = default;

  // Objects (among children, embedded objects) may lie in another
  // application, which has a tree of its own.
  virtual asio::awaitable<TreeResult<ObjectInfo>> info(const std::string& path) = 0;
  // Reads the application's own attributes, as an assistive program's first
  // look does; the answer is not needed.
  virtual asio::awaitable<void> wake() { co_return; }
  virtual asio::awaitable<TreeResult<std::vector<AccessibleElement>>> children(const std::string& path) = 0;

  // The objects embedded in a hypertext (one per U+FFFC of its text), in
  // text order.
  virtual asio::awaitable<TreeResult<std::vector<AccessibleElement>>> embedded(const std::string& path) = 0;

  virtual asio::awaitable<TreeResult<ReportedText>> text(const std::string& path) = 0;
  // The first selection; none when nothing is selected.
  virtual asio::awaitable<TreeResult<std::optional<TextSpan>>> selection(const std::string& path) = 0;
  virtual asio::awaitable<TreeResult<std::int64_t>> caret(const std::string& path) = 0;
  // The line that holds each offset, asked all at once.
  virtual asio::awaitable<std::vector<TreeResult<TextSpan>>> lines(const std::string& path,
                                                                  const std::vector<std::int64_t>& offsets) = 0;
  virtual asio::awaitable<TreeResult<Rect>> extents(const std::string& path) = 0;
  // Each offset's character rectangle, asked all at once.
  virtual asio::awaitable<std::vector<TreeResult<Rect>>> characterExtents(const std::string& path,
                                                                          const std::vector<std::int64_t>& offsets) = 0;

  // An empty span puts the caret there, with nothing left selected.
  virtual asio::awaitable<TreeResult<void>> select(const std::string& path, TextSpan span) = 0;
  virtual asio::awaitable<TreeResult<void>> replace(const std::string& path, TextSpan span,
                                                    const std::u16string& text) = 0;
  virtual asio::awaitable<TreeResult<void>> setText(const std::string& path, const std::u16string& text) = 0;
};

}  // namespace quellmar::platform
