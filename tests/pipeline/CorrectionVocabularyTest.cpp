/*
 * Checks the tables behind the correction settings: names and codes of languages and rules, rule
 * titles, examples, default rules and the languages picked from a user's preferences. Many checks
 * loop over allCases, so a newly added language or rule is tested without a change here. The fixed
 * counts and indexes, in contrast, have to follow when an example list changes.
 */
#include <gtest/gtest.h>

#include "pipeline/CorrectionLanguage.h"
#include "pipeline/CorrectionRule.h"
#include "pipeline/LanguageSettings.h"

namespace quellmar {
namespace {

using L = CorrectionLanguage;
using R = CorrectionRule;

TEST(CorrectionVocabulary, CaseNamesReadBackExactlyOnly) {
  EXPECT_EQ(fromRawValue<L>("german"), L::german);
  // Matching is exact: neither another case, nor a language code, nor an empty name is accepted.
  for (const char* name : {"German", "de", ""}) EXPECT_EQ(fromRawValue<L>(name), std::nullopt) << name;
  EXPECT_EQ(fromRawValue<R>("commas"), R::commas);
  EXPECT_EQ(fromRawValue<R>("Commas"), std::nullopt);
  for (L language : allCases<L>()) EXPECT_EQ(fromRawValue<L>(rawValue(language)), language);
  for (R rule : allCases<R>()) EXPECT_EQ(fromRawValue<R>(rawValue(rule)), rule);
  EXPECT_EQ(allCases<L>().front(), L::english);
  EXPECT_EQ(allCases<L>().back(), L::portuguese);
  EXPECT_EQ(displayName(L::portuguese), "Portuguese");
  EXPECT_EQ(nlLanguage(L::dutch), "nl");
  for (L language : allCases<L>()) EXPECT_EQ(languageOfCode(nlLanguage(language)), language);
  // A code with a region is refused here, although preferredCorrectionLanguages below does accept
  // such tags.
  for (const char* code : {"sv", "EN", "en_US", ""}) EXPECT_EQ(languageOfCode(code), std::nullopt) << code;
}

TEST(CorrectionVocabulary, TitlesDependOnLanguageOnlyForNouns) {
  EXPECT_EQ(title(R::nounCapitalisation, L::german), "Noun capitals");
  // For nouns, German alone has its own title; each other rule must read the same in all
  // languages, with English as the yardstick.
  for (L language : allCases<L>()) {
    if (language != L::german) {
      EXPECT_EQ(title(R::nounCapitalisation, language), "Names and places");
    }
    for (R rule : allCases<R>()) {
      if (rule != R::nounCapitalisation) {
        EXPECT_EQ(title(rule, language), title(rule, L::english));
      }
    }
  }
  EXPECT_EQ(title(R::capitalisation, L::french), "Sentence capitals");
}

TEST(CorrectionVocabulary, ExamplesDefineTheDefaultRules) {
  for (L language : allCases<L>()) {
    SCOPED_TRACE(displayName(language));
    const auto& list = examples(language);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front().rule, R::typos);
    EXPECT_EQ(list.back().rule, R::spacing);
    RuleSet rules;
    // insert reports false in `second` for a rule already in the set, so a rule with two examples
    // fails here.
    for (const auto& example : list) EXPECT_TRUE(rules.insert(example.rule).second) << "rule twice";
    // Adding or removing an example therefore also changes which rules are on by default for that
    // language.
    EXPECT_EQ(rules, defaultRules(language));
    EXPECT_EQ(defaultRules(language).contains(R::umlauts), language == L::german);
  }
  EXPECT_FALSE(defaultRules(L::german).contains(R::apostrophes));
  EXPECT_EQ(defaultRules(L::spanish).size(), 8u);
  EXPECT_EQ(defaultRules(L::portuguese).size(), 8u);
  EXPECT_EQ(defaultRules(L::italian).size(), 9u);
  EXPECT_EQ(examples(L::english)[8].before, u"hello  world");
  EXPECT_EQ(examples(L::french)[7].after, u"vraiment ?");
  EXPECT_EQ(examples(L::german)[2].after, u"gr\u00FC\u00DFe");
}

TEST(CorrectionVocabulary, PreferredLanguagesAmongTheSeven) {
  // The region is dropped, so "de-CH" counts as German, and the two Portuguese tags below give one
  // entry.
  EXPECT_EQ(preferredCorrectionLanguages({"de-CH", "en-US"}), (LanguageSet{L::german, L::english}));
  // With no supported language in the list, or with an empty list, the result falls back to
  // English.
  EXPECT_EQ(preferredCorrectionLanguages({"ja-JP"}), (LanguageSet{L::english}));
  EXPECT_EQ(preferredCorrectionLanguages({"pt-BR", "pt-PT"}), (LanguageSet{L::portuguese}));
  EXPECT_EQ(preferredCorrectionLanguages({"nl_BE.UTF-8", "C"}), (LanguageSet{L::dutch}));
  EXPECT_EQ(preferredCorrectionLanguages(std::vector<std::string>{}), (LanguageSet{L::english}));
  // No list is passed here, so the test asks just for a set that is not empty.
  EXPECT_FALSE(preferredCorrectionLanguages().empty());
}

TEST(CorrectionVocabulary, SettingsCompareEveryField) {
  LanguageSettings a{true, std::nullopt, {R::typos}};
  LanguageSettings b = a;
  EXPECT_EQ(a, b);
  b.model = ModelChoice::appleOnDevice();
  EXPECT_NE(a, b);
  // Starting again from `a` leaves the rules as the single difference, so the model cannot hide a
  // missing comparison.
  b = a;
  b.allowedRules.insert(R::commas);
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace quellmar
