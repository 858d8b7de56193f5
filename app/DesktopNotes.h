#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/session/SessionCapabilities.h"

namespace quellmar {

// A line a window shows about the desktop: what it is about, and what the
// session says of it.
struct DesktopNote {
  std::u16string title;
  std::u16string text;

  friend bool operator==(const DesktopNote&, const DesktopNote&) = default;
};

// Whether only what does not work is told, or how everything works too.
enum class DesktopNotesTell { missingOnly, everything };

// The notes on the capabilities in `shown` (cancel key, overlay, pasting),
// in that order, for a Wayland session; pasting is one note, of the paste
// keys and the clipboard. None in an X11 session, where everything works as
// it always has.
std::vector<DesktopNote> desktopNotes(const platform::SessionCapabilities& session,
                                      std::initializer_list<platform::Capability> shown, DesktopNotesTell tell);

// What a trigger's row says of `capability` in a Wayland session: how it
// works there, or why it cannot and what to do instead (then `serves` is
// false and the row shows this in place of its own note). None on X11.
struct TriggerNote {
  std::u16string text;
  bool serves = false;
};
std::optional<TriggerNote> waylandTriggerNote(const platform::SessionCapabilities& session,
                                              platform::Capability capability);
// A trigger row's note: its own, then what the desktop says of it; only the
// desktop's words when the desktop cannot serve it.
std::u16string triggerRowNote(std::u16string_view own, const std::optional<TriggerNote>& desktop);
// Why the session cannot paste into a field that takes no accessibility
// edits (the paste keys or the clipboard are not served); none where it can.
std::optional<std::u16string> pasteUnavailableReason(const platform::SessionCapabilities& session);

// Whether the trigger works in this session (always, without a note).
inline bool triggerServed(const std::optional<TriggerNote>& desktop) { return !desktop || desktop->serves; }

}  // namespace quellmar
