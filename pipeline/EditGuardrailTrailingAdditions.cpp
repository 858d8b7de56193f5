#include "pipeline/EditGuardrail.h"
#include "platform/text/Characters.h"
#include "platform/text/Transform.h"

namespace quellmar::EditGuardrail {

namespace {

// Where the replacement stops matching the original's letters and numbers:
// just after as many of them as the original has, then on to the next
// whitespace (or the end).
std::size_t cutOffset(std::u16string_view replacement, std::size_t letterCount) {
  const std::vector<text::Range> characters = text::graphemeRanges(replacement);
  auto c = characters.begin();
  for (std::size_t seen = 0; seen < letterCount && c != characters.end(); ++c) {
    if (text::is::letterOrNumber(slice(replacement, *c))) ++seen;
  }
  while (c != characters.end() && !text::isWhitespace(slice(replacement, *c))) ++c;
  return c == characters.end() ? replacement.size() : c->start;
}

}  // namespace

std::optional<std::vector<TextEdit>> cutTrailingAdditions(std::span<const TextEdit> edits,
                                                          std::u16string_view text) {
  if (edits.empty() || edits.back().range.end != text.size()) return std::nullopt;
  const TextEdit& last = edits.back();
  const std::size_t cut = cutOffset(last.replacement, text::countCharacters(last.original, text::is::letterOrNumber));
  const std::u16string_view replacement = last.replacement;
  if (!text::anyCharacter(replacement.substr(cut), text::is::letterOrNumber)) return std::nullopt;

  std::vector<TextEdit> kept(edits.begin(), edits.end() - 1);
  const std::u16string_view keptPart = replacement.substr(0, cut);
  if (!text::canonicallyEqual(keptPart, last.original))
    kept.push_back({last.range, last.original, std::u16string(keptPart)});
  return kept;
}

}  // namespace quellmar::EditGuardrail
