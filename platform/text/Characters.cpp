/*
 * Cuts text into characters or whitespace-separated pieces along grapheme ranges; the results are
 * views, so the text must outlive them.
 */
#include "platform/text/Characters.h"

#include "platform/text/CharacterClass.h"

namespace quellmar::text {

std::vector<std::u16string_view> characters(std::u16string_view text) {
  std::vector<std::u16string_view> out;
  const std::vector<Range> ranges = graphemeRanges(text);
  out.reserve(ranges.size());
  for (Range character : ranges) out.push_back(slice(text, character));
  return out;
}

std::vector<std::u16string_view> splitAtWhitespace(std::u16string_view text) {
  std::vector<std::u16string_view> pieces;
  std::size_t start = 0;
  bool inPiece = false;
  for (Range character : graphemeRanges(text)) {
    const bool white = isWhitespace(slice(text, character));
    // The first whitespace after a piece closes it, and further whitespace adds nothing: " a  b"
    // gives "a" and "b".
    if (white && inPiece) pieces.push_back(slice(text, {start, character.start}));
    if (!white && !inPiece) start = character.start;
    inPiece = !white;
  }
  // Without trailing whitespace the last piece is still open here.
  if (inPiece) pieces.push_back(text.substr(start));
  return pieces;
}

}  // namespace quellmar::text
