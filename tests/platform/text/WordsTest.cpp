/*
 * Checks how UTF-16 text is split into words and how it is encoded for a named charset. The word
 * tests compare either readable strings made by a small helper or the raw ranges and kinds, while
 * the charset tests compare exact bytes, with std::nullopt for text or a charset name that is
 * refused.
 */
#include "platform/text/Words.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text/Charset.h"
#include "platform/text/Utf.h"

namespace quellmar::text {
namespace {

// The words found, each as "text/kind".
std::vector<std::string> described(std::u16string_view text) {
  std::vector<std::string> out;
  // A range refers to positions in the text that words was given, so slice has to be called with
  // that same text.
  for (const Word& word : words(text))
    out.push_back(toUtf8(slice(text, word.range)) + (word.kind == WordKind::number ? "/number" : "/letters"));
  return out;
}

TEST(Words, SplitAsASpellCheckerReads) {
  struct Case {
    std::u16string text;
    std::vector<std::string> words;
  };
  // An apostrophe, straight or curly, stays inside a word, while a hyphen splits one. 3.14 is a
  // single number, but 42nd counts as letters. A leading # is dropped and a leading @ is kept.
  const Case cases[] = {
      {u"", {}},
      {u" ,;! ", {}},
      {u"Hello, wrld!", {"Hello/letters", "wrld/letters"}},
      {u"it's l'idea j\u2019ai", {"it's/letters", "l'idea/letters", "j\u2019ai/letters"}},
      {u"rendez-vous 42 3.14 42nd", {"rendez/letters", "vous/letters", "42/number", "3.14/number", "42nd/letters"}},
      {u"Stra\u00DFe cafe\u0301", {"Stra\u00DFe/letters", "cafe\u0301/letters"}},
      {u"#tag @name \U0001F600 x", {"tag/letters", "@name/letters", "x/letters"}},
  };
  for (const Case& c : cases) EXPECT_EQ(described(c.text), c.words) << toUtf8(c.text);
}

TEST(Words, BadInputSeparatesWords) {
  // Built from a list because a literal read as a C string would end at the NUL. Ranges are half
  // open: {0, 2} is "ab", {3, 4} is "c" and {5, 6} is "d".
  const std::u16string text{u'a', u'b', char16_t(0xD800), u'c', u'\0', u'd', char16_t(0xDC00)};
  EXPECT_EQ(words(text), (std::vector<Word>{{{0, 2}, WordKind::letters}, {{3, 4}, WordKind::letters},
                                            {{5, 6}, WordKind::letters}}));
  const std::u16string line(100'000, u'a');
  EXPECT_EQ(words(line), (std::vector<Word>{{{0, line.size()}, WordKind::letters}}));
}

TEST(Charset, EncodesOrRefuses) {
  EXPECT_EQ(encoded(u"caf\u00E9", "UTF-8"), "caf\xC3\xA9");
  EXPECT_EQ(encoded(u"caf\u00E9", "ISO8859-1"), "caf\xE9");
  EXPECT_EQ(encoded(u"caf\u00E9", "iso-8859-1"), "caf\xE9");
  EXPECT_EQ(encoded(u"\u20AC", "ISO8859-1"), std::nullopt);      // no euro sign in Latin-1
  EXPECT_EQ(encoded(u"\u20AC", "ISO8859-15"), "\xA4");
  EXPECT_EQ(encoded(u"x", "no-such-charset"), std::nullopt);
  // An unpaired surrogate is not a character, so even UTF-8, which can encode every character, has
  // to refuse it.
  const std::u16string unpaired{u'a', char16_t(0xD800)};
  EXPECT_EQ(encoded(unpaired, "UTF-8"), std::nullopt);
  EXPECT_EQ(encoded(unpaired, "ISO8859-1"), std::nullopt);
}

}  // namespace
}  // namespace quellmar::text
