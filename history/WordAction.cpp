/*
 * Turns a note about a single word into a menu item and carries it out. The dictionary is asked
 * once, when the action is made; title, detail and perform then follow the stored kind, so the
 * text shown and the step taken agree.
 */
#include "history/WordAction.h"

#include "pipeline/SpellCheck.h"
#include "platform/text/CharacterClass.h"
#include "platform/text/Characters.h"
#include "platform/text/Trim.h"

namespace quellmar {

std::u16string WordAction::title() const {
  return (kind == Kind::neverChange ? u"Never Change “" : u"Allow Changes to “") + word + u"”";
}

std::u16string WordAction::detail() const {
  return kind == Kind::neverChange ? u"Adds it to Quellmar's word list"
                                   : u"Removes it from Quellmar's word list";
}

void WordAction::perform() const { setLearned(kind == Kind::neverChange, word); }

std::optional<WordAction> wordActions(const CorrectionNote& note) {
  const std::u16string_view word = text::trimmed(note.before, text::TrimSet::whitespacesAndNewlines);
  // Only inner whitespace is left to find here: " teh " gives "teh", while "a lot" gives no
  // action.
  if (word.empty() || text::anyCharacter(word, text::is::whitespace)) return std::nullopt;
  return WordAction{hasLearnedWord(word) ? WordAction::Kind::allowChanges : WordAction::Kind::neverChange,
                    std::u16string(word)};
}

}  // namespace quellmar
