/*
 * Turns what a session says of its capabilities into the sentences a window shows. The notes and
 * the trigger note exist for Wayland only, while the paste reason asks the session whatever its
 * type. All of them take their wording from the description of the session's choice, and an absent
 * trigger note leaves a row with its own words.
 */
#include "app/DesktopNotes.h"

#include <algorithm>
#include <utility>

namespace quellmar {
namespace {

using platform::Capability;

// The order here sets the order of the notes, whatever order `shown` has; a capability without a
// row gets no note.
constexpr std::pair<Capability, std::u16string_view> titles[] = {
    {Capability::cancelKey, u"Cancel key"},
    {Capability::overlay, u"Overlay"},
    {Capability::syntheticPaste, u"Pasting"},
};

}  // namespace

std::vector<DesktopNote> desktopNotes(const platform::SessionCapabilities& session,
                                      std::initializer_list<Capability> shown, DesktopNotesTell tell) {
  std::vector<DesktopNote> notes;
  if (session.type() != platform::SessionType::wayland) return notes;
  for (const auto& [capability, title] : titles) {
    if (std::ranges::find(shown, capability) == shown.end()) continue;
    // Pasting takes the paste keys and the clipboard.
    std::vector<Capability> parts{capability};
    if (capability == Capability::syntheticPaste) parts.push_back(Capability::backgroundClipboard);
    std::u16string text;
    for (const auto part : parts) {
      const auto& choice = session.choice(part);
      // With `missingOnly`, served keys and an unserved clipboard give a "Pasting" note with the
      // clipboard's words alone; with both served the text stays empty and the note is dropped.
      if (tell == DesktopNotesTell::missingOnly && choice.adapter) continue;
      text += (text.empty() ? u"" : u" ") + choice.description;
    }
    if (!text.empty()) notes.push_back({std::u16string(title), std::move(text)});
  }
  return notes;
}

std::optional<std::u16string> pasteUnavailableReason(const platform::SessionCapabilities& session) {
  // The keys come first, so their description is the reason when neither part is served.
  for (const auto capability : {Capability::syntheticPaste, Capability::backgroundClipboard})
    if (!session.serves(capability)) return session.choice(capability).description;
  return std::nullopt;
}

std::optional<TriggerNote> waylandTriggerNote(const platform::SessionCapabilities& session, Capability capability) {
  if (session.type() != platform::SessionType::wayland) return std::nullopt;
  return TriggerNote{session.choice(capability).description, session.serves(capability)};
}

std::u16string triggerRowNote(std::u16string_view own, const std::optional<TriggerNote>& desktop) {
  if (!desktop) return std::u16string(own);
  if (!desktop->serves) return desktop->text;
  return std::u16string(own) + u" " + desktop->text;
}

}  // namespace quellmar
