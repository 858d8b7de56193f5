/*
 * Builds the short display strings for a past correction from the arguments alone, so there is no
 * shared state and no order of calls. The list texts come in two layers: the inner one joins names
 * and gives an empty string for an empty list, the outer one puts a dash in its place.
 */
#include "history/EntryTexts.h"

#include <algorithm>

#include "platform/text/CharacterClass.h"
#include "platform/text/Utf.h"

namespace quellmar {

namespace {

constexpr std::u16string_view none = u"—";

// A side made only of blanks shows them: "␣" for a space, "↵" for a line
// break, "␉" for a tab.
std::u16string visibleBlanks(std::u16string_view side) {
  const auto blank = [](char16_t unit) { return text::isWhitespace(unit); };
  // One non-blank unit is enough to return the side unchanged, so "a b" keeps its plain space.
  if (side.empty() || !std::ranges::all_of(side, blank)) return std::u16string(side);
  std::u16string shown;
  // Whitespace that is neither a line break nor a tab falls through to "␣"; each UTF-16 unit
  // yields one sign.
  for (const char16_t unit : side) shown += text::isLineBreak(unit) ? u'↵' : unit == u'\t' ? u'␉' : u'␣';
  return shown;
}

}  // namespace

std::u16string noteChangeText(const CorrectionNote& note) {
  const std::u16string before = visibleBlanks(note.before);
  // An absent after text drops the arrow, while a present but empty one keeps it: "x" then gives
  // "x → ".
  return note.after ? before + u" → " + visibleBlanks(*note.after) : before;
}

std::u16string languageNames(std::span<const CorrectionLanguage> languages) {
  std::u16string out;
  for (const CorrectionLanguage language : languages) {
    if (!out.empty()) out += u", ";
    out += text::fromUtf8(displayName(language));
  }
  return out;
}

std::u16string changeCountText(int editCount) {
  if (editCount == 0) return u"Nothing changed";
  if (editCount == 1) return u"1 change";
  return text::fromUtf8(std::to_string(editCount)) + u" changes";
}

std::u16string languagesText(std::span<const CorrectionLanguage> languages) {
  return languages.empty() ? std::u16string(none) : languageNames(languages);
}

std::string joinedModelNames(std::span<const std::string> models) {
  std::string joined;
  for (const std::string& model : models) {
    if (!joined.empty()) joined += ", ";
    joined += model;
  }
  return joined;
}

std::u16string modelsText(std::span<const std::string> models) {
  return models.empty() ? std::u16string(none) : text::fromUtf8(joinedModelNames(models));
}

std::u16string clearingLossText(std::size_t entries) {
  // Only 1 takes the singular; 3 gives "All 3 entries".
  const std::u16string what = entries == 1 ? std::u16string(u"Its one entry")
                                           : u"All " + text::fromUtf8(std::to_string(entries)) + u" entries";
  return what + u" and the texts as you wrote them are dropped. None of them can be undone or copied afterwards.";
}

}  // namespace quellmar
