/*
 * Gathers what must not be corrected from three sources in turn: the patterns, the link detector
 * and a walk over the characters for emoji. Each source appends to one list without regard to the
 * others, so the same stretch can appear twice. A match that would cut a character in two is
 * dropped whole, not widened.
 */
#include "pipeline/ProtectedRanges.h"

#include <algorithm>
#include <array>

#include "platform/text/CharacterClass.h"
#include "platform/text/Graphemes.h"
#include "platform/text/LinkDetector.h"
#include "platform/text/Regex.h"
#include "platform/text/Utf.h"

namespace quellmar {

namespace {

// The lookarounds keep ordinary text out: the "@" in "a@b" follows a word character and starts no
// handle, and "10:30:45" is no shortcode, because digits touch its colons and no letter stands
// between them.
constexpr std::array<std::u16string_view, 6> protectedPatterns{
    u"`[^`]*`",
    uR"re(```[\s\S]*?```)re",
    uR"re((?<![\w])[@#][\w.-]+)re",
    uR"re([a-zA-Z][a-zA-Z0-9+.-]*://\S+)re",
    uR"re(\S+@\S+\.\S+)re",
    uR"re((?<![0-9]):[a-z0-9_+-]*[a-z][a-z0-9_+-]*:(?![0-9]))re",
};

// Compiled once; matching keeps no state in an expression, so every thread shares them.
const std::vector<text::Regex>& protectedExpressions() {
  // The language runs this initialiser once, even when several threads arrive together.
  static const std::vector<text::Regex> compiled = [] {
    std::vector<text::Regex> out;
    for (const std::u16string_view pattern : protectedPatterns) {
      if (auto regex = text::Regex::compile(pattern)) out.push_back(std::move(*regex));
    }
    return out;
  }();
  return compiled;
}

// A lone digit, number sign or asterisk has the Emoji property too, but only
// its keycap sequence is an emoji.
bool isProtectedEmoji(std::u16string_view character) {
  if (character.size() == 1 && character[0] < 0x80) return false;  // no lone ASCII character is one
  const char32_t first = text::firstScalar(character);
  if (text::isEmojiPresentation(first)) return true;
  // A first scalar beyond ASCII is enough, as for "©"; a digit needs company, as in a keycap
  // sequence, where the digit is followed by further scalars.
  return text::isEmoji(first) && (first > 0x7F || text::scalarCount(character) > 1);
}

}  // namespace

std::vector<text::Range> protectedRanges(std::u16string_view text) {
  const std::vector<text::Range> characters = text::graphemeRanges(text);
  const auto onCharacterBoundaries = [&](text::Range range) {
    const auto isBoundary = [&](std::size_t offset) {
      // The list holds only where characters start, so the end of the text needs its own test. The
      // binary search relies on the characters being in text order.
      return offset == text.size() || std::ranges::binary_search(characters, offset, {}, &text::Range::start);
    };
    return isBoundary(range.start) && isBoundary(range.end);
  };

  std::vector<text::Range> out;
  const auto appendAligned = [&](const std::vector<text::Range>& found) {
    std::ranges::copy_if(found, std::back_inserter(out), onCharacterBoundaries);
  };
  for (const text::Regex& regex : protectedExpressions()) appendAligned(regex.matches(text));
  appendAligned(text::linkRanges(text));
  // These ranges are whole characters already and need no alignment check.
  for (const text::Range character : characters) {
    if (isProtectedEmoji(text::slice(text, character))) out.push_back(character);
  }
  return out;
}

}  // namespace quellmar
