/*
 * Checks which stretches of a text are kept from correction, such as code, handles, links,
 * shortcodes and emoji, and which lookalikes are not. Most cases go through masking, which merges
 * overlapping ranges and puts them in text order; one test looks at the raw ranges, and one feeds
 * very long or malformed input.
 */
#include "pipeline/ProtectedRanges.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pipeline/ProtectedMask.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Utf.h"

namespace quellmar {
namespace {

// The protected stretches as masking sees them: overlapping ranges merged.
std::vector<std::string> protectedStretches(std::u16string_view text) {
  std::vector<std::string> out;
  for (const auto& stretch : maskProtected(text, protectedRanges(text)).protectedTexts) {
    out.push_back(text::toUtf8(stretch));
  }
  return out;
}

struct ProtectedCase {
  const char* name;
  std::u16string text;
  std::vector<std::string> stretches;
};

TEST(ProtectedRanges, FindsCodeHandlesAddressesShortcodesLinksAndEmoji) {
  // An address with a scheme and an e-mail-like token keep their trailing punctuation, while a
  // link without a scheme loses its final dot. In the last case the shortcode would span 3 to 10,
  // but the accent at 10 belongs to the same character as the closing colon, so the whole match is
  // dropped.
  const std::vector<ProtectedCase> cases{
      {"plain prose", u"Nothing to see here, really.", {}},
      {"inline code", u"run `make all` now", {"`make all`"}},
      {"inline code across lines", u"a `b\nc` d", {"`b\nc`"}},
      {"fenced block", u"x\n```\nint a;\n```\ny", {"```\nint a;\n```"}},
      {"hashtag at line start", u"#launch day", {"#launch"}},
      {"handle with dots and dashes", u"ping @anna.k-b now", {"@anna.k-b"}},
      {"number sign after a word character", u"I write C# daily", {}},
      {"clock time is no shortcode", u"meet at 10:30:45 today", {}},
      {"shortcode", u"so :smile: ok", {":smile:"}},
      {"shortcode needs a lower-case letter", u"ratio :12: and :AB:", {}},
      {"shortcode touching a digit", u"1:ab: and :ab:2", {}},
      {"address with a scheme takes its trailing comma", u"see https://example.com/a?b=1, thanks",
       {"https://example.com/a?b=1,"}},
      {"e-mail-like token", u"mail anna@example.org.", {"anna@example.org."}},
      {"links without a scheme", u"visit www.example.de or example.com/path.", {"www.example.de", "example.com/path"}},
      {"run-together sentence is no link", u"I went home.It was late", {}},
      {"emoji with skin tone", u"ok \U0001F44D\U0001F3FD fine", {"\U0001F44D\U0001F3FD"}},
      {"lone digit, number sign and asterisk", u"1 # * 2", {}},
      {"keycap, copyright sign and flag", u"1\uFE0F\u20E3 \u00A9 \U0001F1E9\U0001F1EA",
       {"1\uFE0F\u20E3", "\u00A9", "\U0001F1E9\U0001F1EA"}},
      {"text-style emoji above ASCII", u"I \u2764 it", {"\u2764"}},
      {"match that splits a character is skipped", u"so :smile:\u0301 ok", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(protectedStretches(c.text), c.stretches) << c.name;
}

TEST(ProtectedRanges, KeepsEachSourceInOrder) {
  // The handle is found by its pattern; the emoji comes last.
  const std::u16string text = u"\U0001F600 @me";
  // The emoji takes two code units, 0 to 2, and the handle stands at 3 to 6. Ranges come grouped
  // by how they were found, not by position, so a caller that needs text order has to sort them.
  EXPECT_EQ(protectedRanges(text), (std::vector<text::Range>{{3, 6}, {0, 2}}));
}

TEST(ProtectedRanges, BadInputEndsWithRangesOnCharacterBoundaries) {
  // Two very long runs, a text with NULs whose length of 17 is given so it does not end at the
  // first one, and surrogates without their partner next to characters that start a tag or handle.
  const std::vector<std::u16string> texts{
      std::u16string(100'000, u'a') + u" x@y.com \U0001F600",
      std::u16string(100'000, u'`'),
      std::u16string(u"nul\0#tag\0:smile:\0", 17),
      std::u16string{char16_t(0xD83D), u'#', u'a', char16_t(0xDE00), u' ', char16_t(0xDE00), u'@', u'b'},
  };
  for (const auto& text : texts) {
    const std::vector<std::size_t> boundaries = text::graphemeBoundaries(text);
    for (const text::Range range : protectedRanges(text)) {
      // A range that started or ended inside a character would split it when masked. The binary
      // search relies on the boundaries being in ascending order.
      EXPECT_TRUE(std::ranges::binary_search(boundaries, range.start));
      EXPECT_TRUE(std::ranges::binary_search(boundaries, range.end));
    }
  }
  // Past a stretch that defeats the patterns, links and emoji are still found.
  EXPECT_THAT(protectedStretches(texts[0]), testing::IsSupersetOf({"x@y.com", "\U0001F600"}));
}

}  // namespace
}  // namespace quellmar
