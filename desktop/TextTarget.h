#pragma once

#include "desktop/FieldAccess.h"
#include "desktop/FieldEdit.h"
#include "desktop/FieldPart.h"
#include "desktop/TextTargetError.h"
#include "desktop/TextWriteError.h"
#include "desktop/TypingWatch.h"
#include "platform/accessibility/AccessibilitySession.h"

#include <asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quellmar::desktop {

using platform::AccessibilitySession;
using platform::AccessibleElement;
using platform::Point;
using platform::Rect;
using platform::Size;

// The focused field as read for one correction: a snapshot, nothing in it
// follows later changes of the field.
struct TextTarget {
  AccessibleElement element;
  pid_t owner = 0;
  std::optional<std::string> bundleID;
  // The text to correct: the value, or the text rebuilt from the field's parts.
  std::u16string text;
  // "AXValue" exactly as read; the field is rebuilt when `text` differs.
  std::u16string rawValue;
  TextRange range;
  bool isUserSelection = false;
  std::optional<std::int64_t> caret;
  std::vector<Rect> rects;

  friend bool operator==(const TextTarget&, const TextTarget&) = default;

  static constexpr std::int64_t maximumLength = 8000;
  static constexpr int partDepth = 3;
  static constexpr int partLimit = 64;
  // How long a resolve waits for what an application that showed its
  // windows only shows inside them once woken, and how often it looks:
  // Chromium's field comes up to 1.4 s after the wake on a quiet machine,
  // over 3 s on a busy one.
  static constexpr std::chrono::milliseconds wakeLimit{10000};
  static constexpr std::chrono::milliseconds wakeStep{100};
  // How long a field that reads empty, or without a size, is asked again:
  // Firefox hands out each only a moment after the first question about it.
  static constexpr std::chrono::milliseconds fillLimit{600};

  // Finds, checks and reads the focused field of the frontmost application.
  // Main thread.
  static asio::awaitable<std::expected<TextTarget, TextTargetError>> resolve(FieldAccess& access,
                                                                             const std::set<std::string>& denied,
                                                                             const std::set<std::string>& allowed);

  // Attribute readers: an error, a missing value or a value of another type
  // gives none. They neither throw nor log.
  static asio::awaitable<std::optional<std::u16string>> stringAttribute(AccessibilitySession& session,
                                                                        std::string_view name,
                                                                        const AccessibleElement& element);
  static asio::awaitable<std::optional<TextRange>> rangeAttribute(AccessibilitySession& session,
                                                                  std::string_view name,
                                                                  const AccessibleElement& element);
  static asio::awaitable<std::optional<Point>> pointAttribute(AccessibilitySession& session, std::string_view name,
                                                              const AccessibleElement& element);
  static asio::awaitable<std::optional<Size>> sizeAttribute(AccessibilitySession& session, std::string_view name,
                                                            const AccessibleElement& element);
  static asio::awaitable<std::optional<AccessibleElement>> elementAttribute(AccessibilitySession& session,
                                                                            std::string_view name,
                                                                            const AccessibleElement& element);
  static asio::awaitable<std::optional<Rect>> bounds(AccessibilitySession& session, TextRange range,
                                                     const AccessibleElement& element);
  static asio::awaitable<std::optional<std::int64_t>> line(AccessibilitySession& session, std::int64_t index,
                                                           const AccessibleElement& element);

  // "AXValue" with the reason when it cannot be read.
  static asio::awaitable<std::expected<std::u16string, platform::AccessibilityError>> readValue(
      AccessibilitySession& session, const AccessibleElement& element);

  // The field's text as a run reads it: its value, or, for a field rebuilt
  // from its parts, their joined text. None when unreadable.
  static asio::awaitable<std::optional<std::u16string>> currentText(AccessibilitySession& session,
                                                                    const AccessibleElement& element, bool rebuilt);

  // The parts of a field rebuilt from its children (see FieldParts.cpp).
  static asio::awaitable<std::vector<FieldPart>> fieldParts(AccessibilitySession& session,
                                                            const AccessibleElement& element, int depth, int limit);
  static std::optional<std::u16string> emojiName(const std::optional<std::u16string>& description);
  // The parts' text; none when a part cannot be carried by a plain string.
  static std::optional<std::u16string> joinedText(const std::vector<FieldPart>& parts);
  // The selection of a field rebuilt from `parts`, in the rebuilt text:
  // where the parts' own objects hold it (a selection across two paragraphs
  // lies in both); none when no part holds it.
  static asio::awaitable<std::optional<TextRange>> partsSelection(AccessibilitySession& session,
                                                                  const std::vector<FieldPart>& parts);
  // Where `range` of the rebuilt text lies in the object of the one text
  // part that holds all of it; none when no part does (it crosses a
  // paragraph break, or covers an image).
  struct PartRange {
    AccessibleElement element;
    TextRange range;
  };
  static std::optional<PartRange> partRange(const std::vector<FieldPart>& parts, TextRange range);
  // The selection when it fits a text of `length` UTF-16 units, else none (logged).
  static std::optional<TextRange> fittingSelection(TextRange selection, std::int64_t length);

  // Overlay rectangles of `range` of the element's text `text`.
  static asio::awaitable<std::optional<std::vector<Rect>>> lineRects(AccessibilitySession& session,
                                                                     const AccessibleElement& element,
                                                                     TextRange range, const std::u16string& text);
  static asio::awaitable<std::optional<std::vector<Rect>>> checkedRects(AccessibilitySession& session,
                                                                        const AccessibleElement& element,
                                                                        TextRange range, const std::u16string& text,
                                                                        std::optional<Rect> frame);
  static asio::awaitable<std::vector<Rect>> traceRects(AccessibilitySession& session,
                                                       const AccessibleElement& element, TextRange range,
                                                       const std::u16string& text);
  // The settled overlay's rectangles after a write: where the replacements
  // of `edits` lie in the new text, as many as the overlay shows lines at
  // most (the first ones), each inside the field's frame.
  static asio::awaitable<std::vector<Rect>> settledRects(AccessibilitySession& session,
                                                         const AccessibleElement& element,
                                                         const std::vector<FieldEdit>& edits);
  // The most lines the overlay traces one by one.
  static constexpr std::int64_t maximumLines = 40;

  // Writes `edits` back: in place, else as a whole value, else by a paste.
  // `expected` is the value the correction started from, `range` the
  // corrected range and `replacement` its corrected text. Main thread.
  struct WriteRequest {
    std::vector<FieldEdit> edits;
    AccessibleElement element;
    std::u16string expected;
    bool rebuilt = false;
    TextRange range;
    std::u16string replacement;
    bool isUserSelection = false;
    // The text the edits' offsets index when the field was rebuilt from
    // its parts (its value does not carry it).
    std::u16string rebuiltText;
    // Asked before each step that writes (an edit, the whole value, the
    // paste) until the first edit is in: true stops the write there with
    // `cancelled`. Once an edit is in the write goes to its end, so that a
    // cancel never leaves half a correction.
    std::function<bool()> isCancelled = [] { return false; };
    // How often the run's cancel key went down: once the write no longer
    // stops for it, those presses are not the user typing.
    std::function<std::uint32_t()> cancelKeyPresses = [] { return 0U; };
    // The process the field was read in: the write stops with `focusMoved`
    // before anything is written when the field is no longer that
    // application's own (or a process's it embeds). None: not checked.
    std::optional<pid_t> owner;
  };
  static asio::awaitable<std::expected<TextWriteMethod, TextWriteError>> write(FieldAccess& access,
                                                                               WriteRequest request);

  // The edits one by one from the last, each at its own range once the
  // field is seen to hold the text that range came from, its deletion and
  // its insertion sent apart and each seen in the field before the next
  // call; the selection is never moved. The number applied, none when not
  // one was, `diverged` when the field changed in some other way,
  // `cancelled` when `isCancelled` held before the first edit. A call the
  // application does not answer in time ends the write with the field put
  // back as it was once it answers again (`timedOut`), or `partlyWritten`
  // when it does not.
  static asio::awaitable<std::expected<std::optional<std::int64_t>, TextWriteError>> writeInPlace(
      FieldAccess& access, AccessibilitySession& session, std::vector<FieldEdit> edits,
      const AccessibleElement& element, const std::u16string& expected, const std::function<bool()>& isCancelled);

  // The edits into a field rebuilt from its paragraphs, each pasted over
  // its own range in the paragraph that holds it, from the last, once the
  // field is seen to hold the text that range came from (`expected`, the
  // rebuilt text). The user's caret is put back after the last, and nothing
  // is left selected, whatever the write came to. The number
  // applied, none when not one was; `wouldFlattenField`, before anything is
  // written, when an edit crosses a paragraph break; `diverged`,
  // `focusMoved`, `cancelled` or a paste's error as the write goes.
  // `diverged` too, before a range is selected, once the user typed.
  // `cancelled` only before the first edit is in.
  static asio::awaitable<std::expected<std::optional<std::int64_t>, TextWriteError>> writeIntoParts(
      FieldAccess& access, std::vector<FieldEdit> edits, const AccessibleElement& element,
      const std::u16string& expected, const WriteRequest& request, TypingWatch& typing);

  // `text` with `range` replaced; none when the range does not fit (past
  // the end, negative, or splitting a surrogate pair).
  static std::optional<std::u16string> applyEdit(const std::u16string& replacement, const std::u16string& text,
                                                 TextRange range);

  // Puts `text` on the pasteboard, then selects what it replaces (with
  // `select`, when given: false pastes nothing), types Ctrl+A (when asked)
  // and Ctrl+V, and waits for the field's value to change from `oldValue`;
  // then restores the pasteboard, unless someone copied meanwhile. True
  // when it changed; `pasteUnavailable`, before anything is touched, when
  // the session cannot paste; `clipboardIncomplete`, before anything is
  // touched, when the pasteboard could not be saved whole. `diverged`, with no key
  // sent, when the field no longer held `oldValue` or the user typed.
  static asio::awaitable<std::expected<bool, TextWriteError>> paste(
      FieldAccess& access, AccessibilitySession& session, bool selectAll, const std::u16string& text,
      const std::u16string& oldValue, const AccessibleElement& element, TypingWatch& typing,
      const std::function<asio::awaitable<bool>()>& select = {});
};

}  // namespace quellmar::desktop
