#pragma once

#include "platform/accessibility/AccessibilityError.h"
#include "platform/accessibility/AccessibleElement.h"
#include "platform/accessibility/AttributeValue.h"

#include <asio/awaitable.hpp>

#include <expected>
#include <optional>
#include <string_view>
#include <sys/types.h>

namespace quellmar::platform {

using AttributeResult = std::expected<AttributeValue, AccessibilityError>;
// What an application answered to a call that changes something.
using CallResult = std::expected<void, AccessibilityError>;

// The messaging of one operation (a resolve, a write) with other
// applications' accessibility trees: what the system-wide element with its
// messaging timeout is to the original platform. Every call is bounded by the
// session's timeout; once an application has let one call time out, its
// further calls in this session fail at once with `notResponding`, so a
// frozen application costs one timeout per operation, not one per call.
// Calls never throw (cancellation aside) and never block the calling thread.
// Single-threaded: use a session from the thread that made it.
//
// Attribute names are the original platform's, each answered from AT-SPI's
// role, states, Text, EditableText and Component: "AXRole", "AXSubrole",
// "AXValue", "AXSelectedTextRange", "AXSelectedText", "AXChildren",
// "AXDescription", "AXPosition", "AXSize"; parameterised: "AXBoundsForRange"
// (TextRange -> Rect), "AXLineForIndex" (int64 -> int64), "AXRangeForLine"
// (int64 -> TextRange). A terminal's "AXRole" is "AXTerminal" (a role of
// this port: terminals paste with Ctrl+Shift+V). Ranges are UTF-16 offsets, whatever unit the
// application counts in; a range that splits a character the application
// counts as one does not fit. Geometry is in screen pixels.
class AccessibilitySession {
 public:
  AccessibilitySession() = default;
  AccessibilitySession(const AccessibilitySession&) = delete;
  AccessibilitySession& operator=(const AccessibilitySession&) = delete;
  virtual ~AccessibilitySession() = default;

  // The focused element ("AXFocusedUIElement") of the application of process
  // `processID`, or of a process it embeds (see belongsTo); none when it has
  // none or does not answer. Found within bounds of calls and time, however
  // large the application's tree.
  virtual asio::awaitable<std::optional<AccessibleElement>> focusedElement(pid_t processID) = 0;

  // Whether `element` lies in the application of process `processID` or in
  // a process that application embeds: one it started, such as a browser
  // engine's web process showing its pages. Whatever is read or written for
  // that application must pass this.
  virtual asio::awaitable<bool> belongsTo(const AccessibleElement& element, pid_t processID) = 0;

  // How much of itself the application of process `processID` shows to
  // assistive programs; `everything` where that cannot be told.
  enum class Shown {
    everything,
    nothing,       // it is not among them at all
    windowsOnly,   // its windows, with nothing inside them (a browser keeping its pages' accessibility off)
    notAnswering,  // it stopped answering in this session (busy or frozen), or answers too slowly
  };
  virtual asio::awaitable<Shown> shown(pid_t processID) {
    static_cast<void>(processID);
    co_return Shown::everything;
  }

  // Asks the application of process `processID` for what an assistive
  // program's first look reads, which is what makes a browser that shows
  // its windows only show what is inside them too, a moment later. False
  // when the application is not among assistive programs' (not yet, or
  // not at all).
  virtual asio::awaitable<bool> wake(pid_t processID) {
    static_cast<void>(processID);
    co_return true;
  }

  virtual asio::awaitable<AttributeResult> attribute(const AccessibleElement& element, std::string_view name) = 0;

  virtual asio::awaitable<AttributeResult> parameterizedAttribute(const AccessibleElement& element,
                                                                  std::string_view name,
                                                                  AttributeValue parameter) = 0;

  // Whether `name` can be set; an error counts as not settable.
  virtual asio::awaitable<bool> isSettable(const AccessibleElement& element, std::string_view name) = 0;

  // Sets `name` to `value`. Whether it took is for the caller to read back:
  // the result only says whether the request was delivered and accepted.
  // An empty "AXSelectedTextRange" is a caret with nothing selected.
  virtual asio::awaitable<bool> setAttribute(const AccessibleElement& element, std::string_view name,
                                             AttributeValue value) = 0;

  // Replaces `range` of the element's "AXValue" with `replacement` at those
  // offsets, whatever is selected: the selection stays on the text around
  // it, as the application keeps it. Possible where "AXSelectedText" is
  // settable. The offsets are those of the text read last in the session.
  // Whether it took is for the caller to read back: an application may do
  // it and answer too late (`timedOut`), or answer and not do it. A
  // replacement that both deletes and inserts is two calls to the
  // application; a caller that must see each answer deletes and inserts
  // apart.
  virtual asio::awaitable<CallResult> replaceText(const AccessibleElement& element, TextRange range,
                                                  const std::u16string& replacement) = 0;
};

}  // namespace quellmar::platform
