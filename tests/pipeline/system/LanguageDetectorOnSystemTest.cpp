/*
 * Runs language detection on real texts, with the installed dictionaries as the shared spell
 * checker and a log capture around each test. Each check builds a LanguageDetector from a list of
 * languages, passes it a text and perhaps the language to fall back on, and compares the whole
 * LanguageDetection. Its flag is true in the cases where the language found is missing from the
 * detector's list, and false in the others.
 */
#include "pipeline/LanguageDetector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "InstalledDictionaries.h"
#include "platform/log/fake/LogCapture.h"

namespace quellmar {
namespace {

using testing::IsEmpty;
constexpr auto E = CorrectionLanguage::english;
constexpr auto G = CorrectionLanguage::german;
constexpr auto F = CorrectionLanguage::french;
constexpr auto N = CorrectionLanguage::dutch;

// The whole path on CLD2 and the Hunspell dictionaries.
class LanguageDetectorOnSystem : public testing::Test {
 protected:
  // Built before `log` and destroyed after it, so the capture begins once the dictionaries are in
  // place and ends before they go.
  test::InstalledDictionaries dictionaries;
  platform::LogCapture log;
};

TEST_F(LanguageDetectorOnSystem, ReadsRealTexts) {
  const std::u16string german = u"Kannst du mir die neuen Zahlen vor Freitag schicken? Danke dir!";
  EXPECT_EQ((LanguageDetector{{E, G}}.detect(german, std::nullopt)), (LanguageDetection{G, false}));
  EXPECT_EQ((LanguageDetector{{E}}.detect(german, std::nullopt)), (LanguageDetection{G, true}));
  // An empty text gives nothing to read, so the language passed in comes back.
  EXPECT_EQ((LanguageDetector{{E, G}}.detect(u"", G)), (LanguageDetection{G, false}));
  // Digits and a colon show no language either. With none passed in, the answer is English, the
  // first of the list.
  EXPECT_EQ((LanguageDetector{{E, G}}.detect(u"12:30", std::nullopt)), (LanguageDetection{E, false}));
  // Too short to be sure of: the whole text's language holds.
  EXPECT_EQ((LanguageDetector{{E, N}}.detect(u"ok", N)), (LanguageDetection{N, false}));
  EXPECT_EQ((LanguageDetector{{F, CorrectionLanguage::portuguese}}.detect(
                u"Obrigado pelas notas de ontem, acho que o plano funciona.", std::nullopt)),
            (LanguageDetection{CorrectionLanguage::portuguese, false}));
  // A few words that Spanish and Portuguese share, and a typo that only one
  // of them has a common word for.
  const auto languages = allCases<CorrectionLanguage>();
  const LanguageDetector every{{languages.begin(), languages.end()}};
  // "llegr" lacks the a of "llegar", and "jantr" below that of "jantar".
  EXPECT_EQ(every.detect(u"Vamos a llegr tarde.", std::nullopt), (LanguageDetection{CorrectionLanguage::spanish, false}));
  EXPECT_EQ(every.detect(u"O jantr está pronto.", std::nullopt),
            (LanguageDetection{CorrectionLanguage::portuguese, false}));
  // None of the detections above may have logged anything.
  EXPECT_THAT(log.messages(), IsEmpty());
}

// CLD2 is sure that these, with their slip, are English.
TEST_F(LanguageDetectorOnSystem, ReadsASentenceWithASlipAsTheLanguageOfItsWords) {
  const auto languages = allCases<CorrectionLanguage>();
  const LanguageDetector every{{languages.begin(), languages.end()}};
  const std::pair<std::u16string, CorrectionLanguage> sentences[] = {
      {u"L'Aide contient par alleurs une description de l'interface Add-in de LibreOffice Calc.", F},
      {u"Debe segir la notación de FileNaming del servicio FileSystem.", CorrectionLanguage::spanish},
  };
  for (const auto& [sentence, language] : sentences)
    EXPECT_EQ(every.detect(sentence, std::nullopt), (LanguageDetection{language, false}));
}

TEST_F(LanguageDetectorOnSystem, BadInputNeitherCrashesNorHangs) {
  std::u16string damaged = u"Merci pour les notes d'hier, je pense que le plan fonctionne.";
  // A low surrogate without its high one, between "Mer" and "ci", makes the text invalid UTF-16.
  // The NUL then lands inside "pour", where code that reads up to a terminator would stop.
  damaged.insert(3, 1, char16_t(0xDC00));
  damaged.insert(9, 1, u'\0');
  EXPECT_EQ((LanguageDetector{{F}}.detect(damaged, std::nullopt)), (LanguageDetection{F, false}));
  // The sentence has 58 units, so the loop ends after 1,725 copies, at 100,050.
  std::u16string line;
  while (line.size() < 100'000) line += u"Gracias por las notas de ayer, creo que el plan funciona. ";
  EXPECT_EQ((LanguageDetector{{E}}.detect(line, std::nullopt)), (LanguageDetection{CorrectionLanguage::spanish, true}));
}

}  // namespace
}  // namespace quellmar
