/*
 * Checks a language recognizer built on CLD2 against a file of labelled sentences and a set of
 * hand-picked edge cases. Most checks go through one helper that runs a text through a new
 * recognizer and returns its best answer together with its ranked guesses. The accuracy check
 * demands a minimum share of right answers, while the others pin down how probabilities,
 * constraints and damaged text behave. The sentence file is found through a path compiled into the
 * test program.
 */
#include "platform/language/linux/Cld2LanguageRecognizer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <numeric>

#include "platform/text/Graphemes.h"
#include "platform/text/Utf.h"

namespace quellmar::platform {
namespace {

// The default constraints of read(). They are the same seven codes that samples() can produce, so
// an expected answer is never ruled out by the constraints.
const std::vector<std::string> sevenLanguages = {"en", "de", "fr", "es", "it", "nl", "pt"};

struct Reading {
  std::optional<std::string> dominant;
  std::vector<LanguageHypothesis> hypotheses;
};

// Builds a recognizer for each call, so nothing from an earlier text can affect the reading. The
// constraints are set before the text is processed, and the limit of 7 leaves room for one
// hypothesis per default language.
Reading read(std::u16string_view text, const std::vector<std::string>& constraints = sevenLanguages) {
  Cld2LanguageRecognizer recognizer;
  recognizer.setLanguageConstraints(constraints);
  recognizer.processString(text);
  return {recognizer.dominantLanguage(), recognizer.languageHypotheses(7)};
}

struct Sample {
  std::string language;  // ISO 639-1 code
  std::u16string text;
};

// Each line holds an English language name, a tab and the text: "german\tGuten Tag" becomes {"de",
// "Guten Tag"}. A name outside the map makes at() throw. A file that cannot be opened gives an
// empty list, not an error.
std::vector<Sample> samples() {
  const std::map<std::string, std::string> codes = {{"english", "en"}, {"german", "de"}, {"french", "fr"},
                                                    {"spanish", "es"}, {"italian", "it"}, {"dutch", "nl"},
                                                    {"portuguese", "pt"}};
  std::ifstream file(std::string(QUELLMAR_TEST_DATA) + "/language/sentences.tsv");
  std::vector<Sample> out;
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line.starts_with('#')) continue;
    const auto tab = line.find('\t');
    out.push_back({codes.at(line.substr(0, tab)), text::fromUtf8(line.substr(tab + 1))});
  }
  return out;
}

TEST(Cld2LanguageRecognizer, ReadsShortEverydayTextsInTheSevenLanguages) {
  std::map<std::string, std::pair<int, int>> perLanguage;  // right, total
  int right = 0;
  int total = 0;
  for (const Sample& sample : samples()) {
    // Length is counted in graphemes, so an accented letter counts once however it is encoded. A
    // text of 19 is skipped and one of 20 is measured.
    if (text::graphemeCount(sample.text) < 20) continue;
    // An empty optional compares unequal to any string, so giving no answer counts as a misread.
    const bool correct = read(sample.text).dominant == sample.language;
    right += correct;
    ++total;
    perLanguage[sample.language].first += correct;
    ++perLanguage[sample.language].second;
    if (!correct) std::cout << "misread as " << read(sample.text).dominant.value_or("nothing") << ": "
                            << text::toUtf8(sample.text) << "\n";
  }
  // Fails when a language has no text long enough to count. It also ends the test before the
  // division below when no samples were read and total is 0.
  ASSERT_EQ(perLanguage.size(), 7u);
  const double rate = static_cast<double>(right) / total;
  std::string report = "top-1 " + std::to_string(right) + "/" + std::to_string(total);
  for (const auto& [language, counts] : perLanguage)
    report += " " + language + " " + std::to_string(counts.first) + "/" + std::to_string(counts.second);
  RecordProperty("accuracy", report);
  std::cout << report << "\n";
  // The bound is inclusive: of 200 texts, 10 misreads give exactly 0.95 and pass, while 11 fail.
  EXPECT_GE(rate, 0.95) << report;
}

TEST(Cld2LanguageRecognizer, ProbabilitiesFollowCld2sConfidence) {
  const Reading clear = read(u"Could you send me the updated figures before Friday? Thanks a lot.");
  EXPECT_EQ(clear.dominant, "en");
  ASSERT_FALSE(clear.hypotheses.empty());
  EXPECT_EQ(clear.hypotheses.front().language, "en");
  EXPECT_GT(clear.hypotheses.front().probability, 0.9);

  // Too short to be sure of: below even odds, even where CLD2 vouches for
  // its reading, and even when all of the text is read as one language.
  const Reading unsure = read(u"ok");
  ASSERT_FALSE(unsure.hypotheses.empty());
  EXPECT_LT(unsure.hypotheses.front().probability, 0.5);
  for (std::u16string_view line : {u"Alles klar.", u"Kein Problem.", u"Merci beaucoup!",
                                      u"La password del wifi \u00E8 sul frigorifero."}) {
    // A line with no hypotheses passes too. What is ruled out is a confident guess.
    for (const auto& hypothesis : read(line).hypotheses) EXPECT_LT(hypothesis.probability, 0.5) << text::toUtf8(line);
  }

  for (const Reading& reading : {clear, unsure}) {
    double sum = 0;
    for (const auto& hypothesis : reading.hypotheses) sum += hypothesis.probability;
    // The sum may stay below 1, as the rest is doubt. The small margin only absorbs rounding in
    // the addition.
    EXPECT_LE(sum, 1.0 + 1e-9);
    EXPECT_TRUE(std::ranges::is_sorted(reading.hypotheses, std::ranges::greater{}, &LanguageHypothesis::probability));
  }
}

TEST(Cld2LanguageRecognizer, AnswersOnlyWithinTheConstraints) {
  const std::u16string english = u"Could you send me the updated figures before Friday? Thanks a lot.";
  const Reading constrained = read(english, {"de", "nl"});
  // No answer is acceptable here, but an answer must be one of the two allowed languages.
  if (constrained.dominant) {
    EXPECT_THAT((std::vector<std::string>{"de", "nl"}), testing::Contains(*constrained.dominant));
  }
  for (const auto& hypothesis : constrained.hypotheses) {
    EXPECT_NE(hypothesis.language, "en");
    EXPECT_LT(hypothesis.probability, 0.5);  // forced readings are never confident
  }
  EXPECT_EQ(read(english, {}).dominant, "en");  // no constraints: any language

  Cld2LanguageRecognizer recognizer;
  recognizer.processString(u"Gracias por las notas de ayer, creo que el plan funciona.");
  // No constraints were ever set on this recognizer. Sizes are unsigned, so "at most 0" means
  // exactly none.
  EXPECT_LE(recognizer.languageHypotheses(0).size(), 0u);
  EXPECT_LE(recognizer.languageHypotheses(1).size(), 1u);
}

TEST(Cld2LanguageRecognizer, UnreadableAndBadInputGiveNoLanguageOrAPlainAnswer) {
  // An empty text, one without letters, and Japanese, which is outside the seven default
  // constraints.
  for (const std::u16string& text : {std::u16string(), std::u16string(u"12:30 !!! ..."),
                                     std::u16string(u"\u6771\u4EAC\u306F\u4ECA\u65E5\u6674\u308C\u3067\u3059")}) {
    const Reading reading = read(text);
    EXPECT_EQ(reading.dominant, std::nullopt) << text::toUtf8(text);
    EXPECT_THAT(reading.hypotheses, testing::IsEmpty());
  }
  std::u16string damaged = u"Vielen Dank f\u00FCr die Notizen von gestern";
  // The high surrogate splits "Vielen" after its fifth letter. That shifts the rest by one, so
  // index 12 is just after "Dank", where the NUL goes. The low surrogate at the end has no partner
  // either.
  damaged.insert(5, 1, char16_t(0xD800));
  damaged.insert(12, 1, u'\0');
  damaged.push_back(char16_t(0xDC00));
  EXPECT_EQ(read(damaged).dominant, "de");

  // Characters CLD2 refuses to read anywhere in a text: C1 control, the
  // noncharacters of the BMP and of a supplementary plane.
  for (const std::u16string& refused : {std::u16string(u"\u0085"), std::u16string(u"\uFDD0"),
                                        std::u16string(u"\uFFFE"), std::u16string(u"\uFFFF"),
                                        std::u16string(u"\U0001FFFF"), std::u16string(u"\U0010FFFE")}) {
    const std::u16string sentence = u"Ich habe heute keine Zeit, wir sehen uns morgen im B\u00FCro.";
    // Tries each character at the end, at the start and in the middle, since a reader that stops
    // at it would lose a different part each time. The supplementary ones take two UTF-16 units.
    for (const std::u16string& text : {sentence + refused, refused + sentence, u"Ich habe" + refused + sentence})
      EXPECT_EQ(read(text).dominant, "de") << text::toUtf8(text);
  }

  std::u16string line;
  while (line.size() < 100'000) line += u"Il pleut encore, donc le match a \u00E9t\u00E9 report\u00E9 \u00E0 dimanche. ";
  // The loop above adds whole sentences, so the text ends at or slightly past 100,000 UTF-16
  // units.
  EXPECT_EQ(read(line).dominant, "fr");
}

}  // namespace
}  // namespace quellmar::platform
