/*
 * Peels a model's reply down to the corrected text by narrowing one view step by step and copying
 * it only at the end. The reasoning block goes first, so its paragraphs never compete in the
 * choice that follows; then come the code fence and the quotes. The source steers two steps: its
 * length picks the paragraph, and its own quotes keep the reply's.
 */
#include "pipeline/ModelReply.h"

#include <algorithm>
#include <vector>

#include "platform/text/CharacterClass.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Trim.h"

namespace quellmar {

namespace {

std::u16string_view trimmed(std::u16string_view text) {
  return text::trimmed(text, text::TrimSet::whitespacesAndNewlines);
}

// Prefix and suffix tests by whole characters: a quote carrying a combining
// mark is not a quote.
bool beginsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.starts_with(prefix) && text::isGraphemeBoundary(text, prefix.size());
}
bool endsWith(std::u16string_view text, std::u16string_view suffix) {
  // The subtraction cannot wrap, because ends_with has already shown that the text is at least as
  // long as the suffix.
  return text.ends_with(suffix) && text::isGraphemeBoundary(text, text.size() - suffix.size());
}

std::u16string_view withoutReasoning(std::u16string_view text) {
  if (!beginsWith(text, u"<think>")) return text;
  constexpr std::u16string_view closing = u"</think>";
  // The last closing tag counts, so reasoning that mentions the tag itself is still dropped whole.
  // A block that is never closed leaves the text as it is.
  const std::size_t found = text.rfind(closing);
  return found == std::u16string_view::npos ? text : text.substr(found + closing.size());
}

std::vector<std::u16string_view> paragraphs(std::u16string_view text) {
  std::vector<std::u16string_view> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t found = text.find(u"\n\n", start);
    // npos - start reaches past the end, so the last paragraph runs to it.
    const std::u16string_view paragraph = trimmed(text.substr(start, found - start));
    // Four line breaks in a row yield an empty paragraph between the two pairs, which is skipped.
    if (!paragraph.empty()) out.push_back(paragraph);
    if (found == std::u16string_view::npos) return out;
    start = found + 2;
  }
}

std::u16string_view chosenParagraph(std::u16string_view text, std::u16string_view source) {
  const std::vector<std::u16string_view> found = paragraphs(text);
  if (found.size() <= 1) return text;
  if (source.empty()) return found.back();
  // Signed, so that a paragraph shorter than the source gives a negative difference for abs
  // instead of a wrapped one: 3 against 10 is -7, a distance of 7.
  const auto sourceLength = static_cast<std::ptrdiff_t>(text::graphemeCount(source));
  const auto distance = [&](std::u16string_view paragraph) {
    return std::abs(static_cast<std::ptrdiff_t>(text::graphemeCount(paragraph)) - sourceLength);
  };
  return *std::ranges::min_element(found, {}, distance);  // the first of equals on a tie
}

std::u16string_view withoutCodeFence(std::u16string_view text) {
  constexpr std::u16string_view fence = u"```";
  // More than six characters are required because in a shorter text the two fences could overlap:
  // for four backticks, the size less six would wrap.
  if (!beginsWith(text, fence) || !endsWith(text, fence) || text::graphemeCount(text) <= 2 * fence.size()) {
    return text;
  }
  std::u16string_view inside = text.substr(fence.size(), text.size() - 2 * fence.size());
  for (const text::Range character : text::graphemeRanges(inside)) {
    if (!text::isLineBreak(text::slice(inside, character))) continue;
    // Only the first line is looked at. In "```text\nHello```" the tag "text" goes together with
    // its line break, while a first line holding a space counts as content and stays.
    const std::u16string_view tag = inside.substr(0, character.start);
    if (!tag.empty() && tag.find(u' ') == std::u16string_view::npos) inside.remove_prefix(character.end);
    break;
  }
  return trimmed(inside);
}

std::u16string_view withoutQuotes(std::u16string_view text, std::u16string_view quote, std::u16string_view source) {
  const bool sourceQuoted = beginsWith(source, quote) && endsWith(source, quote);
  // A lone quote mark both begins and ends the text, so without the length test the size less two
  // would wrap.
  if (sourceQuoted || text::graphemeCount(text) <= 2 || !beginsWith(text, quote) || !endsWith(text, quote)) {
    return text;
  }
  return trimmed(text.substr(quote.size(), text.size() - 2 * quote.size()));
}

}  // namespace

std::u16string cleanModelReply(std::u16string_view reply, std::u16string_view source) {
  std::u16string_view text = trimmed(withoutReasoning(trimmed(reply)));
  text = withoutCodeFence(chosenParagraph(text, source));
  text = withoutQuotes(text, u"\"", source);
  text = withoutQuotes(text, u"'", source);
  return std::u16string(text);
}

}  // namespace quellmar
