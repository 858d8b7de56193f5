/*
 * Sorts proposed edits into accepted ones and refusals that carry a reason. review first cuts off
 * words added after the end of the text, then joins letter moves, then passes the edits in order
 * to a Judge, which writes into the one Review they share. The Judge finds the rules an edit falls
 * under and compares them with the allowed ones before it looks at protected ranges and learned
 * words. An edit that fails on its rules is tried again in smaller pieces before it is refused
 * whole.
 */
#include <algorithm>

#include "pipeline/EditGuardrail.h"
#include "pipeline/SpellCheck.h"
#include "pipeline/TextDiff.h"
#include "platform/log/Logger.h"
#include "platform/text/Characters.h"

namespace quellmar::EditGuardrail {

namespace {

using platform::Logger;
using Kind = CorrectionRefusal::Kind;

// One rule that is turned off is enough to fail: {spacing, commas} does not pass when only commas
// are allowed. std::ranges::includes relies on both sets being sorted the same way.
bool allAllowed(const RuleSet& rules, const RuleSet& allowed) { return std::ranges::includes(allowed, rules); }

bool isJoined(const TextEdit& edit, const std::vector<text::Range>& joinedRanges) {
  return std::ranges::find(joinedRanges, edit.range) != joinedRanges.end();
}

// The rules of a letter move: the re-spacing plus what its letter edits fix,
// or the move judged whole when a letter edit is no correction.
std::optional<RuleSet> letterMoveRules(const TextEdit& edit, std::u16string_view text,
                                       std::optional<CorrectionLanguage> language) {
  const std::optional<RespacedLetterMove> split = splitLetterMove(edit, text);
  if (!split) return rules(edit, text, language);
  RuleSet found{CorrectionRule::spacing};
  for (const TextEdit& letterEdit : split->letterEdits) {
    // The letter edits are positioned in the re-spaced text, so they have to be judged against
    // `split->text`; with `text` their ranges could point at other letters.
    const std::optional<RuleSet> letterRules = rules(letterEdit, split->text, language);
    if (!letterRules) return rules(edit, text, language);
    found.insert(letterRules->begin(), letterRules->end());
  }
  return found;
}

// The pieces of an edit of a kind not allowed that are acceptable on their own.
std::vector<TextEdit> acceptablePieces(const TextEdit& edit, std::u16string_view text, const RuleSet& allowed,
                                       std::span<const text::Range> protectedRanges,
                                       std::optional<CorrectionLanguage> language) {
  std::vector<TextEdit> kept;
  for (const TextEdit& piece : TextDiff::subEdits(edit, text)) {
    // The edit as a whole has already been turned down, so only real parts of it are considered.
    if (piece == edit) continue;
    const std::optional<RuleSet> pieceRules = rules(piece, text, language);
    if (pieceRules && allAllowed(*pieceRules, allowed) && !touchesProtectedRange(piece, protectedRanges))
      kept.push_back(piece);
  }
  return kept;
}

// Judges the edits of one review, one at a time, into its result.
struct Judge {
  // The view, spans and references are borrowed from the call of review, so a Judge must not
  // outlive it.
  std::u16string_view text;
  const RuleSet& allowed;
  std::span<const text::Range> protectedRanges;
  std::optional<CorrectionLanguage> language;
  Review& result;

  void judge(const TextEdit& edit, bool isLetterMove) {
    const std::optional<RuleSet> editRules =
        isLetterMove ? letterMoveRules(edit, text, language) : rules(edit, text, language);
    if (!editRules) {
      // A letter move is not judged word by word, as that would separate the two halves whose
      // changes belong together.
      if (!isLetterMove && judgedByPieces(edit)) return;
      Logger::app().info("Rejected an edit that was not a correction");
      // Reached only by edits refused whole; when an edit is judged by pieces, each refused piece
      // arrives here by itself and is counted once.
      ++result.noCorrectionCount;
      result.refusals.push_back({edit, isLetterMove ? Kind::lettersMoved : Kind::notACorrection});
    } else if (allAllowed(*editRules, allowed)) {
      if (touchesProtectedRange(edit, protectedRanges)) {
        Logger::app().info("Rejected an edit inside protected text");
        result.refusals.push_back({edit, Kind::protectedText});
      } else if (touchesLearnedWord(edit.original)) {
        Logger::app().info("Rejected an edit to a word the user taught Quellmar");
        result.refusals.push_back({edit, Kind::learnedWord});
      } else {
        result.accepted.push_back(edit);
      }
    } else {
      if (!isLetterMove && judgedByPieces(edit)) return;
      const std::vector<TextEdit> pieces = acceptablePieces(edit, text, allowed, protectedRanges, language);
      // The refusal is recorded only if nothing could be kept; once one piece is accepted, the
      // others are dropped without an entry.
      if (pieces.empty()) result.refusals.push_back({edit, Kind::ruleTurnedOff});
      result.accepted.insert(result.accepted.end(), pieces.begin(), pieces.end());
    }
  }

  // An edit refused whole that changes several words (or blanks) apart is
  // judged word by word: a refusal refuses only the words it is about.
  bool judgedByPieces(const TextEdit& edit) {
    const std::vector<TextEdit> pieces = TextDiff::wordPieces(edit);
    // Fewer than two pieces means there is nothing to separate, which also ends the recursion
    // between judge and judgedByPieces.
    if (pieces.size() < 2) return false;
    for (const TextEdit& piece : pieces) judge(piece, false);
    return true;
  }
};

}  // namespace

Review review(std::span<const TextEdit> edits, std::u16string_view text, const RuleSet& allowed,
              std::span<const text::Range> protectedRanges, std::optional<CorrectionLanguage> language) {
  Review result;
  std::vector<TextEdit> kept(edits.begin(), edits.end());
  if (std::optional<std::vector<TextEdit>> cut = cutTrailingAdditions(edits, text)) {
    Logger::app().info("Cut off words the model added after the end of the text");
    // The cut counts as one refusal however many words it removed; the Judge adds its own to this
    // number.
    result.noCorrectionCount = 1;
    kept = std::move(*cut);
  }
  // Joining compares edit lengths, so the added words have to be gone first or they would distort
  // the length change of the last edit.
  const JoinedLetterMoves joined = joinLetterMoves(kept, text);
  Judge judge{text, allowed, protectedRanges, language, result};
  for (const TextEdit& edit : joined.edits) judge.judge(edit, isJoined(edit, joined.joinedRanges));
  return result;
}

// With a protected range of 5 to 10, an insertion at 7 touches it, while insertions at 5 or 10
// only border on it and do not. An edit that replaces 3 to 6 touches it by overlapping.
bool touchesProtectedRange(const TextEdit& edit, std::span<const text::Range> protectedRanges) {
  const text::Range range = edit.range;
  return std::ranges::any_of(protectedRanges, [&](text::Range protectedRange) {
    const bool overlaps = !range.empty() && !protectedRange.empty() && range.overlaps(protectedRange);
    const bool beginsInside = protectedRange.start < range.start && range.start < protectedRange.end;
    return overlaps || beginsInside;
  });
}

// Only the words being replaced are looked at, so an edit that brings in a learned word is not
// held back, nor is a pure insertion.
bool touchesLearnedWord(std::u16string_view original) {
  return std::ranges::any_of(text::splitAtWhitespace(original),
                             [](std::u16string_view word) { return hasLearnedWord(word); });
}

}  // namespace quellmar::EditGuardrail
