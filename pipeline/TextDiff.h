#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/TextEdit.h"

// Word-level diffs. Texts are sequences of characters (grapheme clusters)
// compared under canonical equivalence; a text is cut into atoms, maximal runs
// of whitespace or of non-whitespace characters, and only word atoms are ever
// matched, so a changed word becomes one edit for the whole word.
namespace quellmar::TextDiff {

// The edits that turn `from` into `to`: ranges in `from`, ascending and not
// overlapping, each `original` equal to `from` in its range. Neighbouring
// edits separated only by whitespace are joined when one is an insertion or
// when together they only move whitespace. Equal texts give no edits.
std::vector<TextEdit> edits(std::u16string_view from, std::u16string_view to);

// `edit` (of `text`) as one or more edits with the same combined effect, in
// which punctuation or symbols it adds at the start or end of a word stand as
// insertions of their own; the edit alone when that split would change the
// result.
std::vector<TextEdit> subEdits(const TextEdit& edit, std::u16string_view text);

// `edit` cut where its original and replacement agree: every run of words,
// blanks and marks at a word's ends that changed, between ones that stayed,
// as an edit of its own, in order, with ranges in the text `edit` was made
// for. The edit alone when nothing of it stays.
std::vector<TextEdit> wordPieces(const TextEdit& edit);

// The one replacement that turns a text into another, in UTF-16 units of the
// first text.
struct MinimalEdit {
  std::size_t location = 0;
  std::size_t length = 0;
  std::u16string replacement;
  friend bool operator==(const MinimalEdit&, const MinimalEdit&) = default;
};

// The replacement between the common character prefix of `a` and `b` and the
// common suffix of what follows it; none when the texts are equal.
std::optional<MinimalEdit> minimalEdit(std::u16string_view a, std::u16string_view b);

// The minimal edit of each line of `a` into the same line of `b`, in order,
// when both have as many lines (split at "\n"), so that no edit spans a
// line break the texts share; else the one minimal edit. Empty when the
// texts are equal.
std::vector<MinimalEdit> minimalEditsByLine(std::u16string_view a, std::u16string_view b);

}  // namespace quellmar::TextDiff
