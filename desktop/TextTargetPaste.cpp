#include "desktop/FieldSettling.h"
#include "desktop/PasteboardSnapshot.h"
#include "desktop/TextTarget.h"

#include "platform/input/ModifierBits.h"
#include "platform/log/Logger.h"
#include "platform/pasteboard/ClipboardLoan.h"

namespace quellmar::desktop {

namespace {

constexpr std::chrono::milliseconds pasteboardSettle{60};

platform::KeyChord controlChord(char32_t character) {
  return {character, platform::CarbonModifier::control};
}

// Terminals take Ctrl+V as a character for the program in them, and Ctrl+A
// too (it selects nothing): they paste with Ctrl+Shift+V.
constexpr platform::KeyChord terminalPaste{U'v', platform::CarbonModifier::control | platform::CarbonModifier::shift};

}  // namespace

asio::awaitable<std::expected<bool, TextWriteError>> TextTarget::paste(
    FieldAccess& access, AccessibilitySession& session, bool selectAll, const std::u16string& text,
    const std::u16string& oldValue, const AccessibleElement& element, TypingWatch& typing,
    const std::function<asio::awaitable<bool>()>& select) {
  if (access.pasteUnavailable) {
    platform::Logger::app().info("Declined to paste, since this session cannot paste into another program");
    co_return unexpectedCase(TextWriteErrorKind::pasteUnavailable);
  }
  const bool terminal = co_await stringAttribute(session, "AXRole", element) == u"AXTerminal";
  if (terminal && selectAll) {
    platform::Logger::app().info("Declined to paste over a whole terminal, which cannot select it");
    co_return false;
  }
  const platform::ClipboardLoan loan;  // until the snapshot is back: quitting waits for it
  auto snapshot = co_await PasteboardSnapshot::capture(access.pasteboard, access.clock);
  if (!snapshot) {
    platform::Logger::app().info("Declined to paste, since the clipboard could not be saved whole");
    co_return unexpectedCase(TextWriteErrorKind::clipboardIncomplete);
  }
  const bool put = co_await access.pasteboard.writeString(text);
  if (!put) {
    co_await PasteboardSnapshot::restore(access.pasteboard, std::move(*snapshot));
    platform::Logger::app().error("Could not put the correction on the pasteboard");
    co_return false;
  }
  // From here on the clipboard is ours until the restore: a cancellation
  // (quitting mid-write) must not cut the waits short.
  co_await sleepIgnoringCancellation(access.clock, pasteboardSettle);
  // What the paste replaces is selected only now, the correction waiting on
  // the clipboard: a key typed while it is selected would replace it.
  const bool selected = !typing.userTyped() && (!select || co_await select());
  // The keys would take along whatever was typed since the field was
  // checked; a key the field does not show yet is told by the watch.
  const bool unchanged =
      selected && co_await stringAttribute(session, "AXValue", element) == oldValue && !typing.userTyped();
  bool changed = false;
  if (unchanged) {
    // By its offsets where the field shows them back at once: a select-all
    // key may take effect after the paste's (Evolution's composer, under load).
    const TextRange whole{0, static_cast<std::int64_t>(oldValue.size())};
    const bool wholeSelected = selectAll && co_await session.setAttribute(element, "AXSelectedTextRange", whole) &&
                               co_await rangeAttribute(session, "AXSelectedTextRange", element) == whole;
    const bool selectAllKey = selectAll && !wholeSelected;
    if (selectAllKey) {
      (void)access.keys.press(controlChord(U'a'));
      typing.typedOwn(1);
    }
    // An editor that selects a moment after its Ctrl+A would take the paste
    // at its caret, beside the text it was meant to replace. A field that
    // shows no selection at all is pasted into as before.
    if (!selectAllKey || co_await waitForWholeSelection(session, access.clock, oldValue, element)) {
      (void)access.keys.press(terminal ? terminalPaste : controlChord(U'v'));
      typing.typedOwn(1);
      changed = co_await waitForValueChange(session, access.clock, oldValue, element, OnCancelledSleep::sleepOn);
    } else {
      platform::Logger::app().info("Declined to paste: the field did not select its whole text");
    }
  }
  // Someone who copied meanwhile keeps what they copied.
  if (access.pasteboard.stillHolds(text))
    co_await PasteboardSnapshot::restore(access.pasteboard, std::move(*snapshot));
  if (!selected && !typing.userTyped()) co_return false;
  if (!unchanged) co_return unexpectedCase(TextWriteErrorKind::diverged);
  co_return changed;
}

}  // namespace quellmar::desktop
