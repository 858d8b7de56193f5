/*
 * Checks how the language of a text is chosen from the recogniser's reading, a hint, the enabled
 * languages and the words the dictionaries know. A confident reading stands unless another
 * language knows enough more of the words; an unsure or missing one gives way to an enabled hint,
 * then to the evidence of the words, then to the reading and its hypotheses. A detection pairs the
 * language with a flag that says whether the text is skipped. The recogniser, spell checker and
 * log are fakes, rebuilt for each test.
 */
#include "pipeline/LanguageDetector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/language/LanguageRecognizer.h"
#include "platform/language/fake/FakeLanguageRecognition.h"
#include "platform/log/fake/LogCapture.h"
#include "platform/spell/fake/FakeSpellChecker.h"
#include "platform/text/Utf.h"

namespace quellmar {
namespace {

using platform::FakeLanguageRecognition;
using platform::LanguageHypothesis;
using testing::ElementsAre;
using testing::IsEmpty;
constexpr auto E = CorrectionLanguage::english;
constexpr auto G = CorrectionLanguage::german;
constexpr auto F = CorrectionLanguage::french;
constexpr auto N = CorrectionLanguage::dutch;

class LanguageDetectorOnFakes : public testing::Test {
 protected:
  // The vocabularies do not overlap, so a test can count by hand how many words each language
  // knows.
  LanguageDetectorOnFakes() {
    spell.addKnownWords("en_US", {u"hello", u"world", u"the", u"house"});
    spell.addKnownWords("de_DE", {u"das", u"ist", u"haus", u"hallo"});
    spell.addKnownWords("fr", {u"le", u"maison", u"bonjour"});
  }

  FakeLanguageRecognition recognition;
  // Uses the factory of the recognition above, so that member has to be declared, and thus built,
  // first. The spell checker and its override follow the same order.
  platform::LanguageRecognizerOverride recognizers{recognition.factory()};
  platform::FakeSpellChecker spell;
  platform::SharedSpellCheckerOverride checker{spell};
  platform::LogCapture log;
};

TEST_F(LanguageDetectorOnFakes, FollowsTheReadingTheHintAndTheEnabledLanguages) {
  struct Case {
    const char* name;
    FakeLanguageRecognition::Answer answer;
    std::vector<CorrectionLanguage> enabled;
    std::optional<CorrectionLanguage> hint;
    LanguageDetection expected;
  };
  // "some text" has no word the fakes know, so words cannot tip the balance and the table shows
  // the other steps alone. Confidence begins at 0.5 inclusive: 0.5 for German beats an English
  // hint, 0.49 does not. With no usable hint an enabled reading stands, even if another hypothesis
  // is higher; a disabled one gives way to the likeliest enabled hypothesis, and ties or missing
  // odds go to the earlier enabled language.
  const Case cases[] = {
      {"unreadable falls back to the first enabled", {}, {E, G}, std::nullopt, {E, false}},
      {"unreadable takes an enabled hint", {}, {E, G}, G, {G, false}},
      {"unreadable ignores a hint not enabled", {}, {E, G}, F, {E, false}},
      {"unreadable with nothing enabled is skipped", {}, {}, G, {std::nullopt, true}},
      {"a language not of the seven is unreadable", {"ja", {{"ja", 0.9}}}, {G}, std::nullopt, {G, false}},
      {"confident and enabled", {"en", {{"en", 0.9}}}, {E}, std::nullopt, {E, false}},
      {"exactly even odds are confident", {"de", {{"de", 0.5}, {"en", 0.5}}}, {E, G}, E, {G, false}},
      {"below even odds the hint wins", {"de", {{"de", 0.49}}}, {E, G}, E, {E, false}},
      {"below even odds with nothing enabled", {"de", {{"de", 0.49}}}, {}, E, {G, true}},
      {"below even odds an enabled reading stands", {"de", {{"de", 0.4}, {"en", 0.45}}}, {E, G}, std::nullopt,
       {G, false}},
      {"no hypothesis for the reading is not confident", {"de", {{"en", 0.9}}}, {E, N}, N, {N, false}},
      {"unsure of a disabled language: the likelier enabled one",
       {"fr", {{"fr", 0.4}, {"de", 0.3}}}, {E, G}, std::nullopt, {G, false}},
      {"unsure of a disabled language: the first when none has a hypothesis",
       {"fr", {{"fr", 0.4}}}, {E, G}, std::nullopt, {E, false}},
      {"unsure of a disabled language: equal odds keep the earlier",
       {"fr", {{"fr", 0.4}, {"de", 0.2}, {"en", 0.2}}}, {E, G}, std::nullopt, {E, false}},
      {"unsure of a disabled language: later and likelier wins",
       {"fr", {{"fr", 0.4}, {"en", 0.1}, {"nl", 0.2}, {"de", 0.15}}}, {E, G, N}, std::nullopt, {N, false}},
      {"unsure with no hypotheses at all", {"fr", {}}, {G, E}, F, {G, false}},
  };
  for (const Case& c : cases) {
    recognition.answerOtherwise(c.answer);
    EXPECT_EQ(LanguageDetector{c.enabled}.detect(u"some text", c.hint), c.expected) << c.name;
  }
  // The fallbacks are silent; a message is expected just where words overrule a confident reading.
  EXPECT_THAT(log.messages(), IsEmpty());
}

TEST_F(LanguageDetectorOnFakes, UnsureOrNoReadingGoesToTheLanguageWhoseWordsAreLikeliest) {
  // Other known words, such as "haus" and "world", get no count, so they serve as equal evidence
  // in the cases below.
  spell.setFrequency("de_DE", u"das", 20000);
  spell.setFrequency("de_DE", u"ist", 10000);
  spell.setFrequency("en_US", u"hello", 50);
  spell.setFrequency("en_US", u"house", 200);
  spell.setSuggestions("en_US", u"housse", {u"house"});
  struct Case {
    const char* name;
    FakeLanguageRecognition::Answer answer;
    std::u16string text;
    std::optional<CorrectionLanguage> hint;
    LanguageDetection expected;
  };
  // In "world haus" each language knows one uncounted word, so the reading or its hypotheses
  // decide. In "das ist hello house" both know two, but 20000 and 10000 outweigh 50 and 200.
  // "housse" is unknown, yet its suggestion "house" lends English a count of 200, more than the
  // uncounted "haus" gives German. The link would add three English words if it were read.
  const Case cases[] = {
      {"unsure of English, the words are German", {"en", {{"en", 0.45}}}, u"das ist haus", std::nullopt, {G, false}},
      {"nothing read, the words are German", {}, u"hallo das haus", std::nullopt, {G, false}},
      {"an enabled hint still wins", {"en", {{"en", 0.45}}}, u"das ist haus", E, {E, false}},
      {"equal evidence keeps the reading", {"de", {{"de", 0.3}}}, u"world haus", std::nullopt, {G, false}},
      {"equal evidence, then the likelier hypothesis", {"fr", {{"fr", 0.4}, {"en", 0.2}}}, u"world haus",
       std::nullopt, {E, false}},
      {"a link's words do not count", {"en", {{"en", 0.45}}}, u"das ist https://the.house.example.com/hello",
       std::nullopt, {G, false}},
      {"common words outweigh as many borrowed ones", {"en", {{"en", 0.45}}}, u"das ist hello house",
       std::nullopt, {G, false}},
      {"a capital at the start counts as the word", {"en", {{"en", 0.45}}}, u"Das Ist hello house",
       std::nullopt, {G, false}},
      {"a typo weighs as the common word it is a slip of", {"de", {{"de", 0.3}}}, u"haus housse", std::nullopt,
       {E, false}},
  };
  for (const Case& c : cases) {
    recognition.answerOtherwise(c.answer);
    EXPECT_EQ((LanguageDetector{{E, G}}.detect(c.text, c.hint)), c.expected) << c.name;
  }
}

// French knows three of the words, though its counts hold none of them;
// English counts one common word and knows none of the others, which could
// have put it far ahead had it known them. French leads by what it knows.
TEST_F(LanguageDetectorOnFakes, KnownWordsWithoutCountsOutweighOneCountedWord) {
  spell.setFrequency("en_US", u"hello", 1000);
  recognition.answerOtherwise({"en", {{"en", 0.45}}});
  EXPECT_EQ((LanguageDetector{{E, F}}.detect(u"bonjour maison le hello", std::nullopt)), (LanguageDetection{F, false}));
  // The same languages in the other order, to show that the result does not come from a tie
  // settled by position.
  EXPECT_EQ((LanguageDetector{{F, E}}.detect(u"bonjour maison le hello", std::nullopt)), (LanguageDetection{F, false}));
}

TEST_F(LanguageDetectorOnFakes, AsksANewConstrainedRecognizerEachTime) {
  recognition.answerOtherwise({"en", {{"en", 0.9}}});
  const LanguageDetector detector{{E}};
  detector.detect(u"first", std::nullopt);
  // The hint is left out of the recogniser's constraints, which are the same for both calls.
  detector.detect(u"second", G);
  const auto sessions = recognition.sessions();
  ASSERT_EQ(sessions.size(), 2u);
  for (const auto& session : sessions) {
    // The recogniser may choose among the seven languages even though English alone is enabled;
    // otherwise it could not report a text in a disabled one.
    EXPECT_THAT(session.constraints, ElementsAre("en", "de", "fr", "es", "it", "nl", "pt"));
    EXPECT_THAT(session.hypothesisMaximums, ElementsAre(7u));
  }
  // Each session has seen one text, so nothing of the first carries over into the reading of the
  // second.
  EXPECT_THAT(sessions[0].processed, ElementsAre(u"first"));
  EXPECT_THAT(sessions[1].processed, ElementsAre(u"second"));
}

TEST_F(LanguageDetectorOnFakes, ConfidentDisabledReadingAsksTheWords) {
  recognition.answerOtherwise({"de", {{"de", 0.8}}});
  // English knows three of four words, German one.
  EXPECT_EQ(LanguageDetector{{E}}.detect(u"hello world, the Haus!", std::nullopt), (LanguageDetection{E, false}));
  // The message names the two languages and quotes none of the text.
  EXPECT_THAT(log.messages(), ElementsAre("Read as german, but more of its words are english"));
  EXPECT_EQ(log.records().front().level, platform::LogLevel::info);
  EXPECT_EQ(log.records().front().category, "app");

  // As many known words in English as in German: skipped as German.
  EXPECT_EQ(LanguageDetector{{E}}.detect(u"hello das", std::nullopt), (LanguageDetection{G, true}));
  // A hint changes nothing when the reading is confident.
  EXPECT_EQ(LanguageDetector{{E}}.detect(u"das ist", E), (LanguageDetection{G, true}));
  // Still the one message from the first call: skipping a text is not logged.
  EXPECT_EQ(log.messages().size(), 1u);
}

// A slip can make the recogniser sure of a plainly wrong reading: a language
// that knows clearly more of the words, a fifth of them, is the text's then.
TEST_F(LanguageDetectorOnFakes, ConfidentEnabledReadingGivesWayToALanguageKnowingClearlyMoreWords) {
  recognition.answerOtherwise({"en", {{"en", 0.9}}});
  const LanguageDetector detector{{E, F}};
  // French knows three of the four words and English one. The lead of two is more than a fifth of
  // four, 0.8, so French takes over.
  EXPECT_EQ(detector.detect(u"bonjour maison le hello", std::nullopt), (LanguageDetection{F, false}));
  EXPECT_THAT(log.messages(), ElementsAre("Read as english, but more of its words are french"));
  // Three words of six in French, two in English: not clearly more.
  EXPECT_EQ(detector.detect(u"bonjour le maison hello world xyzzy", std::nullopt), (LanguageDetection{E, false}));
  // In the second text the lead is one word, less than a fifth of six, 1.2, so the reading stands
  // and nothing is logged.
  EXPECT_EQ(log.messages().size(), 1u);
}

TEST_F(LanguageDetectorOnFakes, WordBasedChoiceNeedsStrictlyMoreKnownWords) {
  struct Case {
    const char* name;
    std::u16string text;
    std::vector<CorrectionLanguage> enabled;
    CorrectionLanguage read;
    // Empty means that the words give no reason to leave the language read.
    std::optional<CorrectionLanguage> expected;
  };
  // Here a lead of one word is enough, but a tie with the language read is not. Among enabled
  // languages a tie goes to the earlier: in the third case French and English know three words
  // each and German one, so French wins by its place in the list.
  const Case cases[] = {
      {"more known in English", u"hello world the haus", {E}, G, E},
      {"equal is not more", u"hello das", {E}, G, std::nullopt},
      {"the best of several", u"hello world house le maison bonjour das", {G, F, E}, G, F},
      {"equal best: the earlier enabled", u"hello world le maison das", {F, E}, G, F},
      {"no word with a letter", u"42 !!", {E}, G, std::nullopt},
      {"nothing enabled", u"hello world", {}, G, std::nullopt},
      {"read language not offered", u"hello world", {E}, N, std::nullopt},
      {"enabled languages not offered are left out", u"hello world", {N}, G, std::nullopt},
  };
  // Dutch is left out, so its words cannot be counted. As the language read it leaves nothing to
  // compare with, and as the one enabled language it leaves no candidate; both give an empty
  // result.
  spell.setLanguages({"en_US", "de_DE", "fr"});
  // Calls the choice directly with the language read, so no recogniser answer is needed.
  for (const Case& c : cases) EXPECT_EQ(LanguageDetector{c.enabled}.wordBasedChoice(c.text, c.read), c.expected)
      << c.name;
}

}  // namespace
}  // namespace quellmar
