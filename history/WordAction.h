#pragma once

#include <optional>
#include <string>

#include "pipeline/CorrectionNote.h"

namespace quellmar {

// The context menu of a note that concerns one word: teach the word to the
// system dictionary, or take it back out.
struct WordAction {
  enum class Kind { neverChange, allowChanges };

  Kind kind;
  std::u16string word;

  // "Never Change “word”" or "Allow Changes to “word”".
  std::u16string title() const;
  // The inactive line under the item.
  std::u16string detail() const;
  // Learns or forgets the word.
  void perform() const;

  friend bool operator==(const WordAction&, const WordAction&) = default;
};

// The action for the note's before text trimmed of whitespace, when that is
// one word; which of the two depends on the dictionary as it is now. None for
// an empty text or one holding whitespace.
std::optional<WordAction> wordActions(const CorrectionNote& note);

}  // namespace quellmar
