/*
 * Builds random texts and checks the rules that a diff must keep, rather than exact edits. A token
 * list and an edited copy of it are joined into two strings, which are compared in both
 * directions. The word-level edits and the minimal edit must each turn one text into the other up
 * to canonical equivalence, and the pieces of an edit must do the same as that edit.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "TextEditPrinting.h"
#include "pipeline/TextDiff.h"
#include "platform/text/CharacterClass.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Transform.h"
#include "platform/text/Utf.h"

namespace quellmar {
namespace {

// Pieces random texts are made of: words (composed and decomposed accents,
// emoji, flags), whitespace of every kind and punctuation, and a lone CR and
// combining mark that fuse with their neighbours into one character.
const std::array<std::u16string_view, 32> kTokens{
    u"the",  u"teh",   u"cat",     u"Cat",         u"caf\u00E9",     u"cafe\u0301", u"na\u00EFve", u"a",
    u"I",    u"don't", u"\u00BF",  u"\U0001F600",  u"\U0001F468\u200D\U0001F469\u200D\U0001F467",
    u"\U0001F1E9\U0001F1EA",       u"e\u0301\u0323", u" ",      u"  ",        u"\t",       u"\r\n",
    u"\n",   u" \n ",  u",",       u".",           u"?!",            u"(",          u")",         u"-",
    u"\u2014", u"42",  u"\u00A0", u"\r", u"\u0301"};

// Includes "$", which Unicode classes as a symbol and not as punctuation.
const std::array<std::u16string_view, 6> kMarks{u",", u".", u"?", u"\u00BF", u"\"", u"$"};

// All draws come from one generator, so the seed and the order of calls fix every text. One draw
// more or less changes all that follow.
class RandomTexts {
 public:
  explicit RandomTexts(std::uint32_t seed) : random_(seed) {}

  std::vector<std::u16string> tokens() {
    // Between 0 and 15 tokens, so empty texts occur too.
    std::vector<std::u16string> result(random_() % 16);
    // `this->` is needed because the loop variable hides the method of the same name.
    for (std::u16string& token : result) token = this->token();
    return result;
  }

  // `tokens` with some replaced, dropped, added, wrapped in punctuation or
  // mistyped, or now and then other tokens altogether.
  std::vector<std::u16string> edited(const std::vector<std::u16string>& tokens) {
    if (random_() % 10 == 0) return this->tokens();
    std::vector<std::u16string> result;
    for (const std::u16string& token : tokens) {
      // Seven of 24 outcomes change something, so about 70 percent of the tokens stay and give the
      // diff something to match.
      switch (random_() % 24) {
        case 0: result.emplace_back(this->token()); break;
        case 1: break;
        case 2: result.emplace_back(this->token()); result.push_back(token); break;
        case 3: result.push_back(std::u16string(mark()) + token); break;
        case 4: result.push_back(token + std::u16string(mark())); break;
        case 5: result.push_back(std::u16string(mark()) + mistyped(token) + std::u16string(mark())); break;
        case 6: result.push_back(mistyped(token)); break;
        default: result.push_back(token);
      }
    }
    // Lets the copy grow at its end, and lets an empty list gain text.
    if (random_() % 4 == 0) result.emplace_back(token());
    return result;
  }

 private:
  std::u16string_view token() { return kTokens[random_() % kTokens.size()]; }
  std::u16string_view mark() { return kMarks[random_() % kMarks.size()]; }

  // One character of `token` dropped, doubled or swapped with a token.
  std::u16string mistyped(std::u16string_view token) {
    // Working on whole characters keeps surrogate pairs, flags and joined emoji from being cut in
    // half.
    const std::vector<text::Range> characters = text::graphemeRanges(token);
    // Without a character the modulo below would divide by zero.
    if (characters.empty()) return std::u16string(token);
    const text::Range hit = characters[random_() % characters.size()];
    std::u16string result(token.substr(0, hit.start));
    switch (random_() % 3) {
      case 0: break;
      case 1: result.append(text::slice(token, hit)).append(text::slice(token, hit)); break;
      default: result.append(this->token());
    }
    return result.append(token.substr(hit.end));
  }

  std::mt19937 random_;
};

// Nothing is put between tokens, so neighbours can fuse: a lone CR before "\n" becomes one CR LF,
// and U+0301 joins the letter before it.
std::u16string joined(const std::vector<std::u16string>& tokens) {
  std::u16string result;
  for (const std::u16string& token : tokens) result += token;
  return result;
}

std::string show(std::u16string_view text) { return "\"" + text::toUtf8(text) + "\""; }

// True where a word meets a whitespace run. In "a  b" that is 1 and 3, but not 2, which has a
// blank on both sides. The two ends come first because they lack a character on one side.
bool isAtomBoundary(std::u16string_view text, std::size_t offset) {
  if (offset == 0 || offset == text.size()) return true;
  return text::isGraphemeBoundary(text, offset) &&
         text::isWhitespace(text::characterBefore(text, offset)) != text::isWhitespace(text::characterAfter(text, offset));
}

void expectSoundEdits(std::u16string_view from, std::u16string_view to) {
  SCOPED_TRACE("from " + show(from) + " to " + show(to));
  const std::vector<TextEdit> edits = TextDiff::edits(from, to);

  // Not compared unit by unit: canonically equal words give no edit, so the result may keep the
  // accents as `from` writes them.
  EXPECT_TRUE(text::canonicallyEqual(TextEdit::apply(edits, from), to)) << show(TextEdit::apply(edits, from));
  if (text::canonicallyEqual(from, to)) {
    EXPECT_TRUE(edits.empty());
  }
  for (std::size_t k = 0; k < edits.size(); ++k) {
    const TextEdit& edit = edits[k];
    SCOPED_TRACE("edit " + testing::PrintToString(edit));
    // These two stop the check at once, since the slices below need a range that lies in `from`.
    ASSERT_LE(edit.range.start, edit.range.end);
    ASSERT_LE(edit.range.end, from.size());
    // Edits come in text order and may touch but not overlap.
    if (k > 0) {
      EXPECT_GE(edit.range.start, edits[k - 1].range.end);
    }
    // Whole words and whitespace runs only, never part of a word.
    EXPECT_TRUE(isAtomBoundary(from, edit.range.start));
    EXPECT_TRUE(isAtomBoundary(from, edit.range.end));
    EXPECT_EQ(edit.original, text::slice(from, edit.range));

    const std::vector<TextEdit> pieces = TextDiff::subEdits(edit, from);
    EXPECT_FALSE(pieces.empty());
    EXPECT_TRUE(text::canonicallyEqual(TextEdit::apply(pieces, from), TextEdit::apply({&edit, 1}, from)));
    for (const TextEdit& piece : pieces) EXPECT_EQ(piece.original, text::slice(from, piece.range));
  }

  const auto minimal = TextDiff::minimalEdit(from, to);
  EXPECT_EQ(minimal.has_value(), !text::canonicallyEqual(from, to));
  if (minimal) {
    // Turned into a TextEdit so that the same apply can run it.
    const TextEdit asEdit{{minimal->location, minimal->location + minimal->length}, {}, minimal->replacement};
    // Whole characters are enough here; the minimal edit may begin or end inside a word.
    EXPECT_TRUE(text::isGraphemeBoundary(from, asEdit.range.start));
    EXPECT_TRUE(text::isGraphemeBoundary(from, asEdit.range.end));
    EXPECT_TRUE(text::canonicallyEqual(TextEdit::apply({&asEdit, 1}, from), to));
  }
}

TEST(TextDiffProperties, EditsTurnTheSourceIntoTheTarget) {
  RandomTexts texts(7341);
  // Ends after the first failing round, so that one bad pair of texts is reported and not
  // thousands.
  for (int round = 0; round < 4000 && !testing::Test::HasFailure(); ++round) {
    const std::vector<std::u16string> tokens = texts.tokens();
    const std::u16string from = joined(tokens);
    const std::u16string to = joined(texts.edited(tokens));
    expectSoundEdits(from, to);
    expectSoundEdits(to, from);
  }
}

}  // namespace
}  // namespace quellmar
