/*
 * Checks how chunkRanges cuts a text, in two ways. Built texts of known length are compared with
 * exact offsets, and the same texts then go through expectWellFormedChunks, which tests rules that
 * need no expected ranges. Long or malformed input is held to those rules alone, apart from one
 * chunk count.
 */
#include "pipeline/ChunkRanges.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/text/CharacterClass.h"
#include "platform/text/Graphemes.h"
#include "support/RangePrinter.h"

namespace quellmar {
namespace {

using text::Range;

// A sentence of exactly `length` ASCII characters: words, a full stop and,
// when `trailingSpace`, the space that separates it from the next one.
std::u16string sentence(std::size_t length, bool trailingSpace = true) {
  // The stop and the space count towards the length: sentence(300) has 298 body characters, the
  // stop at 298 and the space at 299. The body must hold at least one character, because s[0] is
  // written next.
  const std::size_t body = length - (trailingSpace ? 2 : 1);
  std::u16string s(body, u'a');
  s[0] = u'W';
  // Gives six-letter words, with spaces at 6, 13, 20 and so on; the bound keeps a space from
  // landing right before the full stop.
  for (std::size_t i = 6; i + 1 < body; i += 7) s[i] = u' ';
  s += u'.';
  if (trailingSpace) s += u' ';
  return s;
}

std::u16string repeated(std::u16string_view piece, std::size_t times) {
  std::u16string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// What every chunk of every text must be.
void expectWellFormedChunks(std::u16string_view text) {
  const std::vector<std::size_t> boundaries = text::graphemeBoundaries(text);
  const auto isBoundary = [&](std::size_t offset) { return std::ranges::binary_search(boundaries, offset); };
  Range previous{};
  for (const Range chunk : chunkRanges(text)) {
    const std::u16string_view piece = text::slice(text, chunk);
    // Leaves the helper on an empty chunk, since front() and back() below need at least one
    // character.
    ASSERT_FALSE(chunk.empty());
    // Chunks may touch, as {0, 600} and {600, 1200} do when a word is cut, but may not overlap or
    // run backwards.
    EXPECT_GE(chunk.start, previous.end);
    EXPECT_LE(text::graphemeCount(piece), maxChunkCharacters);
    EXPECT_TRUE(isBoundary(chunk.start));
    EXPECT_TRUE(isBoundary(chunk.end));
    for (const Range character : text::graphemeRanges(piece)) {
      EXPECT_FALSE(text::isLineBreak(text::slice(piece, character)));
    }
    const auto characters = text::graphemeRanges(piece);
    EXPECT_FALSE(text::isWhitespace(text::slice(piece, characters.front())));
    EXPECT_FALSE(text::isWhitespace(text::slice(piece, characters.back())));
    previous = chunk;
  }
}

struct ChunkCase {
  const char* name;
  std::u16string text;
  std::vector<Range> chunks;
};

TEST(ChunkRanges, CutsAlongLinesSentencesAndWhitespace) {
  // The last space within the first 600 characters is at 594 (84 * 7 + 6), so the first chunk ends
  // there and the next starts at 595.
  const std::u16string sevenLetterWords = repeated(u"aaaaaa ", 215).substr(0, 1500);
  const std::vector<ChunkCase> cases{
      {"empty", u"", {}},
      {"blank lines and spaces", u"  \n\n \t \r\n   ", {}},
      {"line ends and surrounding spaces", u"  hi  \n\n  there ", {{2, 4}, {10, 15}}},
      {"carriage return and line feed", u"one\r\ntwo\rthree\u2028four", {{0, 3}, {5, 8}, {9, 14}, {15, 19}}},
      {"600 characters stay one chunk", sentence(300) + sentence(300, false), {{0, 600}}},
      {"601 characters are split into sentences", sentence(300) + sentence(301, false), {{0, 299}, {300, 601}}},
      {"two sentences of 400", sentence(400) + sentence(400, false), {{0, 399}, {400, 800}}},
      {"five sentences of 140 pack four and one", repeated(sentence(140), 5), {{0, 559}, {560, 699}}},
      {"sentence without whitespace cut at the limit", std::u16string(1500, u'a'), {{0, 600}, {600, 1200}, {1200, 1500}}},
      {"sentence with spaces cut after the last space", sevenLetterWords, {{0, 594}, {595, 1189}, {1190, 1500}}},
      {"limit counts characters, not code units", repeated(u"\U0001F600", 601), {{0, 1200}, {1200, 1202}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(chunkRanges(c.text), c.chunks) << c.name;
    expectWellFormedChunks(c.text);
  }
}

TEST(ChunkRanges, LongLinesAmongShortOnes) {
  const std::u16string longLine = sentence(400) + sentence(400, false);
  const std::u16string text = u"Short one.\n" + longLine + u"\nShort two.";
  // The long line starts at 11, after ten characters and a line feed, and splits at its own offset
  // 399, giving 410. Short lines are not merged with their neighbours, though they would fit.
  const std::vector<Range> expected{{0, 10}, {11, 410}, {411, 811}, {812, 822}};
  EXPECT_EQ(chunkRanges(text), expected);
}

TEST(ChunkRanges, BadInputGivesWellFormedChunks) {
  const std::vector<std::u16string> texts{
      std::u16string(100'000, u'x'),
      repeated(u"Tiny words here. ", 6000),
      std::u16string(u"nul\0inside\0\0text", 16),
      std::u16string{u'a', char16_t(0xD800), u' ', char16_t(0xDC00), u'b', u'\n', char16_t(0xDFFF)},
      repeated(u"e\u0301", 1300),
  };
  for (const auto& text : texts) expectWellFormedChunks(text);
  // 100,000 characters without a space fill 166 chunks of 600, and the remaining 400 make one
  // more.
  EXPECT_EQ(chunkRanges(texts[0]).size(), 167u);
}

}  // namespace
}  // namespace quellmar
