#include <algorithm>
#include <limits>

#include "pipeline/TextDiff.h"
#include "platform/text/CharacterClass.h"
#include "platform/text/Characters.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Transform.h"

namespace quellmar::TextDiff {

namespace {

using text::Range;

// A run of blanks, a word from its first letter or number to its last, or
// one mark before or after a word.
enum class TokenKind { blank, word, mark };

struct Token {
  Range range;
  TokenKind kind;
};

std::vector<Token> tokens(std::u16string_view text) {
  std::vector<Token> out;
  const std::vector<Range> characters = text::graphemeRanges(text);
  for (std::size_t i = 0; i < characters.size();) {
    if (text::isWhitespace(text::slice(text, characters[i]))) {
      std::size_t end = i;
      while (end < characters.size() && text::isWhitespace(text::slice(text, characters[end]))) ++end;
      out.push_back({{characters[i].start, characters[end - 1].end}, TokenKind::blank});
      i = end;
      continue;
    }
    // The piece up to the next blank: its marks at either end, and the word between.
    std::size_t end = i;
    while (end < characters.size() && !text::isWhitespace(text::slice(text, characters[end]))) ++end;
    auto isWordCharacter = [&](std::size_t at) { return text::is::letterOrNumber(text::slice(text, characters[at])); };
    std::size_t first = i;
    while (first < end && !isWordCharacter(first)) ++first;
    std::size_t last = end;
    while (last > first && !isWordCharacter(last - 1)) --last;
    for (std::size_t at = i; at < first; ++at) out.push_back({characters[at], TokenKind::mark});
    if (first < last) out.push_back({{characters[first].start, characters[last - 1].end}, TokenKind::word});
    for (std::size_t at = std::max(first, last); at < end; ++at) out.push_back({characters[at], TokenKind::mark});
    i = end;
  }
  return out;
}

}  // namespace

std::vector<TextEdit> wordPieces(const TextEdit& edit) {
  const std::u16string_view from = edit.original;
  const std::u16string_view to = edit.replacement;
  const std::vector<Token> a = tokens(from);
  const std::vector<Token> b = tokens(to);
  auto same = [&](std::size_t i, std::size_t j) {
    return a[i].kind == b[j].kind && text::canonicallyEqual(text::slice(from, a[i].range), text::slice(to, b[j].range));
  };

  // The fewest tokens changed, put in or taken out (a token changes only
  // into one of its kind), as in an edit distance over tokens.
  constexpr std::size_t never = std::numeric_limits<std::size_t>::max() / 2;
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  std::vector<std::vector<std::size_t>> cost(n + 1, std::vector<std::size_t>(m + 1, 0));
  for (std::size_t i = 0; i <= n; ++i) cost[i][0] = i;
  for (std::size_t j = 0; j <= m; ++j) cost[0][j] = j;
  for (std::size_t i = 1; i <= n; ++i) {
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t diagonal = same(i - 1, j - 1)                 ? cost[i - 1][j - 1]
                                   : a[i - 1].kind == b[j - 1].kind ? cost[i - 1][j - 1] + 1
                                                                    : never;
      cost[i][j] = std::min({diagonal, cost[i - 1][j] + 1, cost[i][j - 1] + 1});
    }
  }

  // Walked back from the end.
  std::vector<std::pair<std::size_t, std::size_t>> kept;  // (i, j) of tokens that stayed, last first
  for (std::size_t i = n, j = m; i > 0 || j > 0;) {
    if (i > 0 && j > 0 && same(i - 1, j - 1) && cost[i][j] == cost[i - 1][j - 1]) {
      kept.emplace_back(--i, --j);
    } else if (i > 0 && j > 0 && a[i - 1].kind == b[j - 1].kind && cost[i][j] == cost[i - 1][j - 1] + 1) {
      --i;
      --j;
    } else if (i > 0 && cost[i][j] == cost[i - 1][j] + 1) {
      --i;
    } else {
      --j;
    }
  }
  if (kept.empty()) return {edit};
  std::ranges::reverse(kept);

  // Between two tokens that stayed (or an end), what lies between them on
  // either side is one piece.
  std::vector<TextEdit> pieces;
  std::size_t fromAt = 0;  // UTF-16 offsets past the last token that stayed
  std::size_t toAt = 0;
  auto addPiece = [&](std::size_t fromEnd, std::size_t toEnd) {
    const std::u16string_view original = from.substr(fromAt, fromEnd - fromAt);
    const std::u16string_view replacement = to.substr(toAt, toEnd - toAt);
    if (!text::canonicallyEqual(original, replacement)) {
      const std::size_t start = edit.range.start + fromAt;
      pieces.push_back({{start, start + original.size()}, std::u16string(original), std::u16string(replacement)});
    }
  };
  for (const auto& [i, j] : kept) {
    addPiece(a[i].range.start, b[j].range.start);
    fromAt = a[i].range.end;
    toAt = b[j].range.end;
  }
  addPiece(from.size(), to.size());
  return pieces.empty() ? std::vector<TextEdit>{edit} : pieces;
}

}  // namespace quellmar::TextDiff
