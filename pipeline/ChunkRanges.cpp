/*
 * Splits a text into trimmed ranges, none of which crosses a line break. A line that fits goes
 * straight to addPiece(); a longer one passes through sentencePacks() and addPack() first. Lengths
 * are counted in grapheme clusters but ranges are given in code units, and offsets_ translates
 * between the two.
 */
#include "pipeline/ChunkRanges.h"

#include <algorithm>
#include <optional>

#include "platform/text/CharacterClass.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Sentences.h"

namespace quellmar {

namespace {

// Positions below are character indices; `offsets[i]` is where character i starts.
class Chunker {
 public:
  explicit Chunker(std::u16string_view text) : text_(text), offsets_(text::graphemeBoundaries(text)) {}

  std::vector<text::Range> chunks() {
    const std::size_t count = offsets_.size() - 1;
    std::size_t at = 0;
    while (at < count) {
      if (text::isLineBreak(character(at))) {
        ++at;
        continue;
      }
      const std::size_t lineStart = at;
      while (at < count && !text::isLineBreak(character(at))) ++at;
      addLine(lineStart, at);
    }
    return std::move(chunks_);
  }

 private:
  struct Span {
    std::size_t start;
    std::size_t end;
  };

  std::u16string_view character(std::size_t index) const {
    return text_.substr(offsets_[index], offsets_[index + 1] - offsets_[index]);
  }

  // An offset inside a character rounds up to the next one, so the end of one sentence and the
  // start of the next land on the same index.
  std::size_t indexOf(std::size_t offset) const {
    return static_cast<std::size_t>(std::ranges::lower_bound(offsets_, offset) - offsets_.begin());
  }

  void addLine(std::size_t start, std::size_t end) {
    if (end - start <= maxChunkCharacters) {
      addPiece(start, end);
      return;
    }
    for (const Span pack : sentencePacks(start, end)) addPack(pack);
  }

  // Packs greedily: adjoining sentences of 250, 300 and 200 characters give packs of 550 and 200,
  // since 750 exceeds the limit. A single sentence over 600 stays whole here and is cut in
  // addPack().
  std::vector<Span> sentencePacks(std::size_t lineStart, std::size_t lineEnd) const {
    std::vector<Span> packs;
    std::optional<Span> open;
    for (const text::Range sentence : text::sentenceRanges(text_, {offsets_[lineStart], offsets_[lineEnd]})) {
      const Span span{indexOf(sentence.start), indexOf(sentence.end)};
      if (span.start >= span.end) continue;
      if (!open) {
        open = span;
      } else if (span.end - open->start > maxChunkCharacters) {
        packs.push_back(*open);
        open = span;
      } else {
        open->end = span.end;
      }
    }
    // Without a usable sentence the whole line becomes the pack, so no text is lost.
    packs.push_back(open.value_or(Span{lineStart, lineEnd}));
    return packs;
  }

  void addPack(Span pack) {
    std::size_t start = pack.start;
    while (start < pack.end) {
      const std::size_t limit = std::min(start + maxChunkCharacters, pack.end);
      std::size_t cut = limit;
      if (limit < pack.end) {
        // Searches backwards from the limit: with the last whitespace at index 590 of a pack
        // starting at 0, the cut is 591 and addPiece() trims the space off. The candidate stays
        // above start, so each round moves on and the loop ends.
        for (std::size_t candidate = limit; candidate > start; --candidate) {
          if (text::isWhitespace(character(candidate - 1))) {
            cut = candidate;
            break;
          }
        }
      }
      addPiece(start, cut);
      start = cut;
    }
  }

  void addPiece(std::size_t start, std::size_t end) {
    while (start < end && text::isWhitespace(character(start))) ++start;
    while (end > start && text::isWhitespace(character(end - 1))) --end;
    if (start < end) chunks_.push_back({offsets_[start], offsets_[end]});
  }

  std::u16string_view text_;
  std::vector<std::size_t> offsets_;
  std::vector<text::Range> chunks_;
};

}  // namespace

std::vector<text::Range> chunkRanges(std::u16string_view text) { return Chunker(text).chunks(); }

}  // namespace quellmar
