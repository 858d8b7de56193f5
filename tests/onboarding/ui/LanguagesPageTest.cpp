/*
 * Checks the page of language boxes against the settings store behind it. A click changes a box
 * first and the store decides what stays, so the tests compare the boxes with the stored settings
 * after the event loop has settled. Some tests write the store directly to see the page follow.
 * The last fixture seeds settings with no language enabled, a state that must be in place before
 * the store is built.
 */
#include <QCheckBox>

#include "OnboardingFixture.h"
#include "app/LanguageSettingsCoding.h"
#include "onboarding/LanguagesPage.h"
#include "onboarding/WarningNote.h"

namespace quellmar::onboarding {
namespace {

using L = CorrectionLanguage;

// Takes over the fixture's constructors so that a derived fixture can hand in options, as
// NoLanguageTest does with its seed.
class LanguagesPageTest : public OnboardingTest {
 protected:
  using OnboardingTest::OnboardingTest;
  LanguagesPage& page() { return content<LanguagesPage>(); }
  // A click toggles, so the same call ticks a cleared box and clears a ticked one.
  void click(L language) {
    page().box(language)->click();
    settle();
  }
  // The result follows the order of allCases, not the order of the clicks, and expected lists must
  // be written in that order.
  std::vector<L> ticked() {
    std::vector<L> boxes;
    for (const L language : allCases<L>())
      if (page().box(language)->isChecked()) boxes.push_back(language);
    return boxes;
  }
};

TEST_F(LanguagesPageTest, ClearingTheLastLanguageIsRefusedAndItsBoxTickedAgain) {
  showWindow();
  walkTo(OnboardingPage::languages);
  int rebuilds = 0;
  // Hooked up after the walk, so that only what the clicks cause is counted.
  preferences.onCorrectorChanged = [&] { ++rebuilds; };
  click(L::german);
  EXPECT_EQ(ticked(), (std::vector<L>{L::english, L::german}));
  EXPECT_EQ(preferences.enabledLanguages(), (std::vector<L>{L::english, L::german}));
  EXPECT_EQ(rebuilds, 1);
  click(L::english);
  // English is now off and German is the last one left. The snapshot is what the refused click
  // must leave in the store.
  const auto before = preferences.languageSettings().get();
  rebuilds = 0;
  // Qt has already cleared the box by the time the store refuses. The box is ticked again only
  // because the kept value is announced once more, hence one rebuild and not none.
  click(L::german);
  EXPECT_EQ(ticked(), (std::vector<L>{L::german})) << "the box shows what the store kept";
  EXPECT_EQ(preferences.languageSettings().get(), before);
  EXPECT_EQ(rebuilds, 1) << "the store stores the kept value again, once";
  EXPECT_FALSE(footer().message()->isVisible());
  EXPECT_TRUE(mainButton().isEnabled());
}

TEST_F(LanguagesPageTest, ALanguageKeepsItsModelAndRulesThroughAClearAndATick) {
  LanguageSettingsMap settings = preferences.languageSettings().get();
  // A chosen model and a short rule list, so that a clear and a tick that fell back to defaults
  // would show in the comparison.
  settings[L::french] = {true, ModelChoice::local(LocalModel::gemma4_e2b), {CorrectionRule::spacing, CorrectionRule::typos}};
  preferences.setLanguageSettings(settings);
  showWindow();
  walkTo(OnboardingPage::languages);
  const LanguageSettings french = preferences.languageSettings().get().at(L::french);
  click(L::french);
  EXPECT_FALSE(preferences.languageSettings().get().at(L::french).isEnabled);
  click(L::french);
  EXPECT_EQ(preferences.languageSettings().get().at(L::french), french);
}

TEST_F(LanguagesPageTest, ATickedLanguageWithoutADictionaryStaysTickedWithTheWarning) {
  showWindow();
  walkTo(OnboardingPage::languages);
  EXPECT_FALSE(page().warning(L::dutch)->isVisible()) << "only while ticked";
  // The fixture's fake spell checker has a dictionary for English but none for Dutch, so only this
  // box can bring up the warning here.
  click(L::dutch);
  EXPECT_TRUE(page().box(L::dutch)->isChecked());
  EXPECT_TRUE(page().warning(L::dutch)->isVisible());
  EXPECT_EQ(page().warning(L::dutch)->text(),
            "No dictionary for Dutch is installed, so its words cannot be checked. Install hunspell-nl.");
  EXPECT_FALSE(page().warning(L::english)->isVisible());
  photograph("languages-without-dictionary");
  click(L::dutch);
  EXPECT_FALSE(page().warning(L::dutch)->isVisible());
}

TEST_F(LanguagesPageTest, AChangeMadeElsewhereShowsAtOnce) {
  showWindow();
  walkTo(OnboardingPage::languages);
  LanguageSettingsMap settings = preferences.languageSettings().get();
  // Only the flag changes in the copied map. The whole map is then stored, which keeps the other
  // languages as they were.
  settings[L::italian].isEnabled = true;
  preferences.setLanguageSettings(settings);
  settle();
  EXPECT_EQ(ticked(), (std::vector<L>{L::english, L::italian}));
}

// Settings written outside the application may enable nothing.
class NoLanguageTest : public LanguagesPageTest {
 protected:
  // The seed runs while the fixture's members are being built, after the defaults exist and before
  // Preferences reads them. Each language gets an entry that is off, with no model of its own and
  // its default rules.
  NoLanguageTest()
      : LanguagesPageTest({.seed = [](platform::InMemoryDefaults& defaults) {
          LanguageSettingsMap none;
          for (const L language : allCases<L>()) none[language] = {false, std::nullopt, defaultRules(language)};
          defaults.set("languageSettings", encodeLanguageSettingsMap(none));
        }}) {}
};

TEST_F(NoLanguageTest, NoLanguageBlocksThePageUntilOneIsTicked) {
  showWindow();
  walkTo(OnboardingPage::languages);
  EXPECT_TRUE(ticked().empty());
  EXPECT_FALSE(mainButton().isEnabled());
  EXPECT_EQ(footer().message()->text(), "Add at least one language.");
  photograph("languages-blocked");
  // One ticked language is enough to lift the block, and the page reacts without being left.
  click(L::spanish);
  EXPECT_EQ(ticked(), (std::vector<L>{L::spanish}));
  EXPECT_FALSE(footer().message()->isVisible());
  EXPECT_TRUE(mainButton().isEnabled());
}

}  // namespace
}  // namespace quellmar::onboarding
