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

}  // namespace

asio::awaitable<bool> TextTarget::paste(FieldAccess& access, AccessibilitySession& session, bool selectAll,
                                        const std::u16string& text, const std::u16string& oldValue,
                                        const AccessibleElement& element) {
  const platform::ClipboardLoan loan;  // until the snapshot is back: quitting waits for it
  auto snapshot = co_await PasteboardSnapshot::capture(access.pasteboard, access.clock);
  const bool put = co_await access.pasteboard.writeString(text);
  if (!put) {
    co_await PasteboardSnapshot::restore(access.pasteboard, std::move(snapshot));
    platform::Logger::app().error("Could not put the correction on the pasteboard");
    co_return false;
  }
  // From here on the clipboard is ours until the restore: a cancellation
  // (quitting mid-write) must not cut the waits short.
  co_await sleepIgnoringCancellation(access.clock, pasteboardSettle);
  if (selectAll) (void)access.keys.press(controlChord(U'a'));
  (void)access.keys.press(controlChord(U'v'));
  const bool changed =
      co_await waitForValueChange(session, access.clock, oldValue, element, OnCancelledSleep::sleepOn);
  // Someone who copied meanwhile keeps what they copied.
  if (access.pasteboard.stillHolds(text)) co_await PasteboardSnapshot::restore(access.pasteboard, std::move(snapshot));
  co_return changed;
}

}  // namespace quellmar::desktop
