/*
 * Tests how replies in capitals are recognised and undone: isShouting compares a reply with its
 * source, letterWords picks the words that count, and removingCapitals restores the case with the
 * help of a spell checker.
 */
#include <gtest/gtest.h>

#include "pipeline/EditGuardrail.h"
#include "platform/spell/fake/FakeSpellChecker.h"
#include "platform/text/Utf.h"

namespace quellmar {
namespace {

using namespace EditGuardrail;
using L = CorrectionLanguage;

struct ShoutCase {
  std::u16string reply;
  std::u16string source;
  bool shouting;
};

TEST(Shouting, IsAReplyInCapitalsTheSourceLacks) {
  // At least two counted words are needed: "SEE" beside a link is one and passes, while "SEE THE"
  // beside it shouts.
  const std::vector<ShoutCase> cases{
      {u"PLEASE FIX THIS", u"please fix tihs", true},
      {u"PLEASE FIX THIS", u"PLEASE FIX THIS", false},
      {u"OK", u"ok", false},                          // one word never shouts
      {u"A B C", u"a b c", false},                    // one-letter words do not count
      {u"FIX THIS please", u"fix this please", false},  // a lower-case word
      {u"NASA AND ESA", u"NASA and ESA", true},
      {u"NASA ESA", u"NASA ESA", false},
      {u"SEE https://example.com/abc", u"see https://example.com/abc", false},  // the link is no word
      {u"SEE THE https://example.com/abc", u"see the https://example.com/abc", true},
      {u"\u00C9T\u00C9 CHAUD", u"\u00E9t\u00E9 chaud", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::toUtf8(c.reply) + " for " + text::toUtf8(c.source));
    EXPECT_EQ(isShouting(c.reply, c.source), c.shouting);
  }
}

TEST(LetterWords, LeaveOutShortWordsAndProtectedText) {
  using Words = std::vector<std::u16string>;
  // "c3d" stays because it has letters, "42" goes because it has none, and punctuation such as the
  // colon stays attached.
  EXPECT_EQ(letterWords(u"a bb c3d 42 http://x.io #tag ok:"), (Words{u"bb", u"c3d", u"ok:"}));
  EXPECT_EQ(letterWords(u"see`code`now"), (Words{u"see", u"now"}));
  EXPECT_EQ(letterWords(u""), Words{});
}

TEST(RemovingCapitals, RefusesAFixThatIsNoKnownWord) {
  platform::FakeSpellChecker checker;
  checker.addKnownWords("en_US", {u"please", u"fix"});
  platform::SharedSpellCheckerOverride fake(checker);
  // "this" is neither in the dictionary yet nor in the source, which has "tihs", so the whole fix
  // is given up.
  EXPECT_EQ(removingCapitals(u"PLEASE FIX THIS", u"Please fix tihs", L::english), std::nullopt);
  checker.addKnownWords("en_US", {u"this"});
  // The capital P follows the source, while the spelling "this" and the exclamation mark come from
  // the reply.
  EXPECT_EQ(removingCapitals(u"PLEASE FIX THIS!", u"Please fix tihs", L::english), u"Please fix this!");
}

}  // namespace
}  // namespace quellmar
