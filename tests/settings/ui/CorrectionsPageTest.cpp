#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

#include "SettingsWindowFixture.h"
#include "settings/ClickableRow.h"
#include "settings/CorrectionSettingsView.h"
#include "settings/LanguageSettingsView.h"
#include "platform/defaults/fake/InMemoryDefaults.h"
#include "settings/LanguageRules.h"
#include "settings/SettingsLine.h"
#include "settings/SettingsNote.h"
#include "settings/SettingsSwitch.h"

namespace quellmar::settings {
namespace {

using L = CorrectionLanguage;

class CorrectionsPageTest : public SettingsWindowTest {
 protected:
  CorrectionsPageTest() {
    LanguageSettingsMap settings;
    for (L language : allCases<L>())
      settings[language] = {language == L::english || language == L::german, std::nullopt, defaultRules(language)};
    preferences().setLanguageSettings(settings);
    preferences().setHistoryRetention(HistoryRetention::untilQuit);
  }
  CorrectionSettingsView& corrections() { return page<CorrectionSettingsView>(SettingsTab::corrections); }
  // Each word of `counts` typed as often as it says.
  void type(std::vector<std::pair<std::u16string, int>> counts) {
    for (const auto& [word, times] : counts)
      for (int i = 0; i < times; ++i) model->unknownWords().record(word, L::english);
  }
  QStringList shownWords() {
    QStringList words;
    for (SettingsLine* line : corrections().wordLines()) words << line->title();
    return words;
  }
  QPushButton* button(SettingsLine* line, const QString& text) {
    for (QPushButton* each : line->findChildren<QPushButton*>())
      if (each->text() == text) return each;
    return nullptr;
  }
  void record(int count) {
    for (int i = 0; i < count; ++i)
      model->history().record({.date = std::chrono::system_clock::now(), .before = u"teh", .after = u"the"});
  }
};

TEST_F(CorrectionsPageTest, TheFirstLanguageIsOpenAtFirstAndAClosedChoiceLasts) {
  showWindow(SettingsTab::corrections);
  EXPECT_EQ(corrections().expanded(), L::english);
  EXPECT_TRUE(corrections().rules(L::english)->rulesArea()->isVisible());
  EXPECT_FALSE(corrections().rules(L::german)->rulesArea()->isVisible());
  EXPECT_FALSE(corrections().rules(L::french)->isVisible()) << "not enabled";
  photograph("corrections-open");

  // A click on the open header closes it, easing; the window follows.
  const int open = window().height();
  QTest::mouseClick(corrections().rules(L::english)->header(), Qt::LeftButton);
  EXPECT_EQ(corrections().expanded(), std::nullopt);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !corrections().rules(L::english)->rulesArea()->isVisible(); }, 2000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return window().height() < open; }, 2000));
  showWindow(SettingsTab::general);
  showWindow(SettingsTab::corrections);
  EXPECT_EQ(corrections().expanded(), std::nullopt) << "all closed stays closed";

  // German's header from the keyboard: a button that says it is expanded.
  ClickableRow* german = corrections().rules(L::german)->header();
  german->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(QTest::qWaitFor([&] { return german->hasFocus(); }, 3000));
  QTest::keyClick(german, Qt::Key_Return);
  EXPECT_EQ(corrections().expanded(), L::german);
  QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(german);
  EXPECT_EQ(seen->role(), QAccessible::Button);
  EXPECT_TRUE(seen->state().expanded);
  EXPECT_EQ(seen->text(QAccessible::Name), QStringLiteral("German"));
  EXPECT_EQ(seen->text(QAccessible::Description), QStringLiteral("All corrections"));
  // Each block shows its own language's titles: German's noun capitals.
  EXPECT_TRUE(QTest::qWaitFor([&] { return corrections().rules(L::german)->rulesArea()->isVisible(); }, 2000));
  const auto titles = corrections().rules(L::german)->switches();
  EXPECT_TRUE(std::ranges::any_of(titles, [](SettingsSwitch* s) { return s->accessibleName() == "Noun capitals"; }));
}

TEST_F(CorrectionsPageTest, TheSummaryCountsTheRulesThatAreOn) {
  showWindow(SettingsTab::corrections);
  LanguageRules* english = corrections().rules(L::english);
  ASSERT_EQ(english->switches().size(), 9u);
  EXPECT_EQ(english->summary(), QStringLiteral("All corrections"));
  // The table's order: typos first.
  QTest::mouseClick(english->switches().front(), Qt::LeftButton);
  EXPECT_EQ(english->summary(), QStringLiteral("8 of 9"));
  EXPECT_FALSE(preferences().languageSettings().get().at(L::english).allowedRules.contains(CorrectionRule::typos));
  photograph("corrections-eight-of-nine");
  for (SettingsSwitch* each : english->switches())
    if (each->isChecked()) QTest::mouseClick(each, Qt::LeftButton);
  EXPECT_EQ(english->summary(), QStringLiteral("No corrections"));
  EXPECT_TRUE(preferences().languageSettings().get().at(L::english).isEnabled) << "still corrected";
}

TEST_F(CorrectionsPageTest, FiveWordsAtATimeMostWrittenFirst) {
  type({{u"Quellmarx", 9}, {u"frobnicate", 8}, {u"zorblax", 7}, {u"plonkish", 6}, {u"wibbly", 6},
        {u"snorf", 5}, {u"grumple", 5}});
  showWindow(SettingsTab::corrections);
  EXPECT_EQ(shownWords(), (QStringList{"Quellmarx", "frobnicate", "zorblax", "plonkish", "wibbly"}));
  EXPECT_EQ(corrections().wordLines().front()->note()->text(),
            QStringLiteral("Written 9 times, and in no dictionary."));
  photograph("corrections-words");

  QTest::mouseClick(button(corrections().wordLines()[1], "Ignore"), Qt::LeftButton);
  settle();
  EXPECT_EQ(shownWords(), (QStringList{"Quellmarx", "zorblax", "plonkish", "wibbly", "grumple"}))
      << "the sixth comes into view";
  QTest::mouseClick(button(corrections().wordLines()[0], "Never Change"), Qt::LeftButton);
  settle();
  EXPECT_EQ(shownWords(), (QStringList{"zorblax", "plonkish", "wibbly", "grumple", "snorf"})) << "gone at once";
  EXPECT_TRUE(spell.hasLearnedWord(u"Quellmarx"));
  EXPECT_FALSE(corrections().noWordsText()->isVisible());
}

TEST_F(CorrectionsPageTest, TheHistoryLinesCountAndKeepingNothingEmptiesIt) {
  showWindow(SettingsTab::corrections);
  EXPECT_EQ(corrections().countLine()->title(), QStringLiteral("No corrections yet"));
  EXPECT_FALSE(corrections().clearButton()->isEnabled());
  record(1);
  EXPECT_EQ(corrections().countLine()->title(), QStringLiteral("1 correction kept"));
  record(49);
  EXPECT_EQ(corrections().countLine()->title(), QStringLiteral("50 corrections kept"));
  EXPECT_TRUE(corrections().clearButton()->isEnabled());

  QComboBox* keep = corrections().retentionPicker();
  ASSERT_EQ(keep->count(), 5);
  EXPECT_EQ(keep->itemText(0), QStringLiteral("Keep nothing"));
  EXPECT_EQ(keep->itemText(4), QStringLiteral("Until Quellmar quits"));
  keep->setCurrentIndex(0);
  Q_EMIT keep->activated(0);
  EXPECT_TRUE(model->history().entries().get().empty());
  EXPECT_EQ(corrections().countLine()->title(), QStringLiteral("No corrections yet"));
  EXPECT_EQ(stored("historyRetention"), platform::DefaultsValue::string("off"));
  EXPECT_EQ(corrections().retentionLine()->note()->role(), ui::ColorRole::tertiary);
  EXPECT_TRUE(corrections().retentionLine()->note()->text().startsWith(QStringLiteral("Nothing is kept.")));
  photograph("corrections-keep-nothing");

  keep->setCurrentIndex(4);
  Q_EMIT keep->activated(4);
  record(2);
  QTest::mouseClick(corrections().clearButton(), Qt::LeftButton);
  EXPECT_TRUE(model->history().entries().get().empty());
}

TEST_F(CorrectionsPageTest, EveryShowPrunesTheHistory) {
  preferences().setHistoryRetention(HistoryRetention::oneHour);
  model->history().record({.date = std::chrono::system_clock::now(), .before = u"a", .after = u"b"});
  showWindow(SettingsTab::corrections);
  EXPECT_EQ(corrections().countLine()->title(), QStringLiteral("1 correction kept"));
  // An entry past the hour, recorded while another tab is shown.
  showWindow(SettingsTab::general);
  model->history().entries().modify([](auto& entries) {
    entries.front().date = std::chrono::system_clock::now() - std::chrono::hours(2);
    return true;
  });
  showWindow(SettingsTab::corrections);
  EXPECT_EQ(corrections().countLine()->title(), QStringLiteral("No corrections yet"));
}

// The store refuses to switch the last language off, but settings read
// from the disk may have none on.
TEST_F(CorrectionsPageTest, WithoutLanguagesBothPagesSayWhereToAddOne) {
  platform::InMemoryDefaults noLanguages;
  platform::DefaultsValue::Dictionary entries;
  for (L language : allCases<L>())
    entries.insert_or_assign(std::string(rawValue(language)),
                             platform::DefaultsValue::dictionary({{"enabled", platform::DefaultsValue::boolean(false)}}));
  noLanguages.set("languageSettings", platform::DefaultsValue::dictionary(entries));
  Preferences none(noLanguages, loginItems, &layout);
  ASSERT_TRUE(none.enabledLanguages().empty());

  CorrectionSettingsView rules(none, model->history(), model->unknownWords());
  EXPECT_TRUE(rules.noLanguagesText()->isVisibleTo(&rules));
  for (L language : allCases<L>()) EXPECT_FALSE(rules.rules(language)->isVisibleTo(&rules));
  LanguageSettingsView languages(none);
  EXPECT_TRUE(languages.emptyText()->isVisibleTo(&languages));
  EXPECT_FALSE(languages.removeButton()->isEnabled());
  EXPECT_EQ(languages.availableLanguages().size(), 7u);
}

}  // namespace
}  // namespace quellmar::settings
