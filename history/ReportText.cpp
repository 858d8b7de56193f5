#include "history/ReportText.h"

#include <algorithm>

#include "platform/text/CharacterClass.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Trim.h"

namespace quellmar {

namespace {

constexpr std::size_t longTextLimit = 1500;

// Every line break is a single UTF-16 unit and a character of its own (CR LF
// being two breaks with an empty line between), so a scan of units finds the
// line without cutting the rest of a long text into characters.
std::u16string_view firstNonEmptyLine(std::u16string_view text) {
  std::size_t lineStart = 0;
  for (std::size_t offset = 0; offset < text.size(); ++offset) {
    if (!text::isLineBreak(static_cast<char32_t>(text[offset]))) continue;
    if (offset > lineStart) return text.substr(lineStart, offset - lineStart);
    lineStart = offset + 1;
  }
  return text.substr(lineStart);
}

// Whether `text` has more than `limit` characters, looking no further than that.
bool isLongerThan(std::u16string_view text, std::size_t limit) {
  return text::offsetAfterGraphemes(text, limit) < text.size();
}

std::size_t longestBacktickRun(std::u16string_view text) {
  std::size_t longest = 0;
  for (std::size_t start = text.find(u'`'); start != std::u16string_view::npos; start = text.find(u'`', start)) {
    const std::size_t end = std::min(text.find_first_not_of(u'`', start), text.size());
    longest = std::max(longest, end - start);
    start = end;
  }
  return longest;
}

}  // namespace

std::u16string firstLine(std::u16string_view text, std::size_t limit) {
  const std::u16string_view line = text::trimmed(firstNonEmptyLine(text), text::TrimSet::whitespaces);
  if (!isLongerThan(line, limit)) return std::u16string(line);
  const std::u16string_view cut = line.substr(0, text::offsetAfterGraphemes(line, limit));
  return std::u16string(text::trimmed(cut, text::TrimSet::whitespaces)) + u"…";
}

std::u16string codeFence(std::u16string_view text) {
  const std::u16string fence(std::max<std::size_t>(3, longestBacktickRun(text) + 1), u'`');
  return fence + u"text\n" + std::u16string(text) + u"\n" + fence;
}

std::u16string cutLongText(std::u16string_view text) {
  if (!isLongerThan(text, longTextLimit)) return std::u16string(text);
  return std::u16string(text.substr(0, text::offsetAfterGraphemes(text, longTextLimit))) + u"\n[…]";
}

}  // namespace quellmar
