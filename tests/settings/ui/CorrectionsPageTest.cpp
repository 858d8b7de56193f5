/*
 * Drives the Corrections page: the block of rules for each language, the words found in no
 * dictionary, and the correction history with its retention. Tests put data straight into the
 * model's stores or the preferences, then check that the open page follows, and in the other
 * direction that clicks reach the preferences, the stores and the spelling fake. The fixture fixes
 * the enabled languages and the retention first, so each test starts from the same page. The last
 * test builds both language pages on settings with no language enabled.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>

#include "SettingsWindowFixture.h"
#include "settings/ClickableRow.h"
#include "settings/CorrectionSettingsView.h"
#include "settings/LanguageSettingsView.h"
#include "platform/defaults/fake/InMemoryDefaults.h"
#include "pipeline/OnDeviceRules.h"
#include "settings/LanguageEntry.h"
#include "settings/LanguageRules.h"
#include "settings/SettingsLine.h"
#include "settings/SettingsNote.h"
#include "settings/SettingsSection.h"
#include "settings/SettingsSwitch.h"

namespace quellmar::settings {
namespace {

using L = CorrectionLanguage;

// Starts each test with English and German enabled, all their default rules on, and a history that
// lasts until the application quits.
class CorrectionsPageTest : public SettingsWindowTest {
 protected:
  CorrectionsPageTest() {
    LanguageSettingsMap settings;
    // Every language gets an entry and only two are enabled. The empty second field means no model
    // of its own, so the language uses the default one.
    for (L language : allCases<L>())
      settings[language] = {language == L::english || language == L::german, std::nullopt, defaultRules(language)};
    preferences().setLanguageSettings(settings);
    // No entry is dropped for its age, so the counts below depend only on what a test records.
    preferences().setHistoryRetention(HistoryRetention::untilQuit);
  }
  CorrectionSettingsView& corrections() { return page<CorrectionSettingsView>(SettingsTab::corrections); }
  // Each word of `counts` typed as often as it says.
  void type(std::vector<std::pair<std::u16string, int>> counts) {
    // Goes straight to the store of unknown words, as English, with no correction run.
    for (const auto& [word, times] : counts)
      for (int i = 0; i < times; ++i) model->unknownWords().record(word, L::english);
  }
  // The words in the order shown, so comparing them checks the ranking as well as the limit of
  // five.
  QStringList shownWords() {
    QStringList words;
    for (SettingsLine* line : corrections().wordLines()) words << line->title();
    return words;
  }
  // Matches the button's whole text and gives null when the line has none. The lines change as
  // words come and go, so callers look the line up again each time.
  QPushButton* button(SettingsLine* line, const QString& text) {
    for (QPushButton* each : line->findChildren<QPushButton*>())
      if (each->text() == text) return each;
    return nullptr;
  }
  // With `changed` false the text is the same before and after, which the page counts as a run
  // without changes and not as a correction.
  void record(int count, bool changed = true) {
    for (int i = 0; i < count; ++i)
      model->history().record(
          {.date = std::chrono::system_clock::now(), .before = u"teh", .after = changed ? u"the" : u"teh"});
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
  // expanded() changes with the click, but the rules stay visible until the easing ends. The area
  // and the window's height therefore need a wait, and the value above does not.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !corrections().rules(L::english)->rulesArea()->isVisible(); }, 2000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return window().height() < open; }, 2000));
  showWindow(SettingsTab::general);
  showWindow(SettingsTab::corrections);
  // No open block is a choice that lasts: showing the page again must not open the first language
  // as it did at the start.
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
  // The description is the summary of the rules, so a closed block can be understood without
  // opening it.
  EXPECT_EQ(seen->text(QAccessible::Description), QStringLiteral("All corrections"));
  // Each block shows its own language's titles: German's noun capitals.
  EXPECT_TRUE(QTest::qWaitFor([&] { return corrections().rules(L::german)->rulesArea()->isVisible(); }, 2000));
  const auto titles = corrections().rules(L::german)->switches();
  EXPECT_TRUE(std::ranges::any_of(titles, [](SettingsSwitch* s) { return s->accessibleName() == "Noun capitals"; }));
}

TEST_F(CorrectionsPageTest, TheSummaryCountsTheRulesThatAreOn) {
  showWindow(SettingsTab::corrections);
  LanguageRules* english = corrections().rules(L::english);
  // The summary "8 of 9" below rests on this number, and each rule has one switch.
  ASSERT_EQ(english->switches().size(), 9u);
  EXPECT_EQ(english->summary(), QStringLiteral("All corrections"));
  // The table's order: typos first.
  QTest::mouseClick(english->switches().front(), Qt::LeftButton);
  EXPECT_EQ(english->summary(), QStringLiteral("8 of 9"));
  // The click reaches the preferences at once; there is nothing to confirm.
  EXPECT_FALSE(preferences().languageSettings().get().at(L::english).allowedRules.contains(CorrectionRule::typos));
  photograph("corrections-eight-of-nine");
  // Typos is off already, and a click would switch it on again, so only the checked ones are
  // clicked.
  for (SettingsSwitch* each : english->switches())
    if (each->isChecked()) QTest::mouseClick(each, Qt::LeftButton);
  EXPECT_EQ(english->summary(), QStringLiteral("No corrections"));
  // Switching off every rule does not disable the language: the two settings are separate.
  EXPECT_TRUE(preferences().languageSettings().get().at(L::english).isEnabled) << "still corrected";
}

TEST_F(CorrectionsPageTest, FiveWordsAtATimeMostWrittenFirst) {
  // Seven words for five places. Equal counts go by the alphabet: snorf is recorded before
  // grumple, both 5 times, yet grumple is the one that moves up first below.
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
  // Never Change does more than take the line away: the spelling fake now knows the word as
  // learned.
  EXPECT_TRUE(spell.hasLearnedWord(u"Quellmarx"));
  EXPECT_FALSE(corrections().noWordsText()->isVisible());
}

TEST_F(CorrectionsPageTest, TheHistoryLinesCountAndKeepingNothingEmptiesIt) {
  showWindow(SettingsTab::corrections);
  EXPECT_EQ(corrections().countLine()->title(), QStringLiteral("No corrections yet"));
  EXPECT_FALSE(corrections().clearButton()->isEnabled());
  // Recorded while the page is open: the line must follow without another show.
  record(1);
  EXPECT_EQ(corrections().countLine()->title(), QStringLiteral("1 correction kept"));
  record(48);
  EXPECT_EQ(corrections().countLine()->title(), QStringLiteral("49 corrections kept"));
  // The history now holds 50 entries, 1 + 48 + 1, but the last left its text as it was, so the
  // title still says 49 corrections and names that run apart.
  record(1, false);
  EXPECT_EQ(corrections().countLine()->title(), QStringLiteral("49 corrections kept, 1 run without changes"))
      << "a run that changed nothing is no correction";
  EXPECT_TRUE(corrections().clearButton()->isEnabled());

  QComboBox* keep = corrections().retentionPicker();
  ASSERT_EQ(keep->count(), 5);
  EXPECT_EQ(keep->itemText(0), QStringLiteral("Keep nothing"));
  EXPECT_EQ(keep->itemText(4), QStringLiteral("Until Quellmar quits"));
  // QComboBox sends activated only for a choice the user makes, not for setCurrentIndex, so the
  // test sends it itself to stand for the pick.
  keep->setCurrentIndex(0);
  Q_EMIT keep->activated(0);
  // Picking this empties the history at once and without a question, unlike the Clear button
  // below.
  EXPECT_TRUE(model->history().entries().get().empty());
  EXPECT_EQ(corrections().countLine()->title(), QStringLiteral("No corrections yet"));
  EXPECT_EQ(stored("historyRetention"), platform::DefaultsValue::string("off"));
  EXPECT_EQ(corrections().retentionLine()->note()->role(), ui::ColorRole::tertiary);
  EXPECT_TRUE(corrections().retentionLine()->note()->text().startsWith(QStringLiteral("Nothing is kept.")));
  photograph("corrections-keep-nothing");

  // Back to a retention that keeps entries; otherwise the two recorded next would not be there to
  // clear.
  keep->setCurrentIndex(4);
  Q_EMIT keep->activated(4);
  record(2);
  QTest::mouseClick(corrections().clearButton(), Qt::LeftButton);
  QMessageBox* ask = messageBox();
  ASSERT_NE(ask, nullptr) << "Clear Now asks first";
  EXPECT_EQ(ask->text(), QStringLiteral("Clear the correction history?"));
  EXPECT_EQ(ask->informativeText(), QStringLiteral("All 2 entries and the texts as you wrote them are dropped. None "
                                                   "of them can be undone or copied afterwards."));
  photograph("corrections-clear-question");
  buttonOf(ask, QStringLiteral("Cancel"))->click();
  settle();
  // Cancel must leave both entries. The second click then has to ask again, so the box is looked
  // up anew.
  EXPECT_EQ(model->history().entries().get().size(), 2u);
  QTest::mouseClick(corrections().clearButton(), Qt::LeftButton);
  ask = messageBox();
  ASSERT_NE(ask, nullptr);
  buttonOf(ask, QStringLiteral("Clear"))->click();
  settle();
  EXPECT_TRUE(model->history().entries().get().empty());
}

TEST_F(CorrectionsPageTest, TheRulesSayWhichKindsTheBuiltInModelMakes) {
  showWindow(SettingsTab::corrections);
  const SettingsNote* english = corrections().rules(L::english)->modelNote();
  ASSERT_TRUE(english->isVisible()) << "the default model is the built-in one";
  EXPECT_TRUE(english->text().startsWith(QStringLiteral("English is corrected by the built-in model, which makes only ")))
      << english->text().toStdString();
  // Every kind the built-in model makes is named, and no other.
  for (const RuleExample& example : examples(L::english)) {
    const QString kind = QString::fromUtf8(title(example.rule, L::english)).toLower();
    // Checked both ways: a kind the model makes has to be in the note, and one it does not make
    // must not be. The titles are compared in lower case, as they stand within the sentence.
    EXPECT_EQ(english->text().contains(kind), onDeviceRules(L::english).contains(example.rule)) << kind.toStdString();
  }
  photograph("corrections-built-in-note");

  // German gets a model of its own: its note goes, English's stays.
  changeLanguage(preferences(), L::german, [](LanguageSettings& entry) {
    entry.model = ModelChoice::local(LocalModel::gemma4_e2b);
  });
  // German's block is closed, so its note would not be visible in either case. isHidden asks for
  // the note's own state, whatever its parents do.
  EXPECT_TRUE(corrections().rules(L::german)->modelNote()->isHidden());
  EXPECT_FALSE(english->isHidden());
  // The menu's pick of a downloaded model corrects English too.
  model->selectModelOverride(ModelChoice::local(LocalModel::qwen35_2b));
  // The override applies to every language, also to one without a model of its own. Taking it back
  // with nullopt must bring the note back.
  EXPECT_TRUE(english->isHidden());
  model->selectModelOverride(std::nullopt);
  EXPECT_FALSE(english->isHidden());
}

TEST_F(CorrectionsPageTest, CustomWordsNameNeverChangeOnlyBesideAWord) {
  showWindow(SettingsTab::corrections);
  EXPECT_FALSE(corrections().customWords()->footer()->text().contains(QStringLiteral("Never Change")))
      << "no word, no button";
  // The page is already open, so the footer has to change as the word arrives.
  type({{u"Quellmarx", 5}});
  EXPECT_TRUE(corrections().customWords()->footer()->text().endsWith(
      QStringLiteral("Never Change adds the word to Quellmar's word list.")));
  EXPECT_NE(button(corrections().wordLines().front(), QStringLiteral("Never Change")), nullptr);
}

TEST_F(CorrectionsPageTest, EveryShowPrunesTheHistory) {
  preferences().setHistoryRetention(HistoryRetention::oneHour);
  model->history().record({.date = std::chrono::system_clock::now(), .before = u"a", .after = u"b"});
  showWindow(SettingsTab::corrections);
  EXPECT_EQ(corrections().countLine()->title(), QStringLiteral("1 correction kept"));
  // An entry past the hour, recorded while another tab is shown.
  showWindow(SettingsTab::general);
  // Makes the entry two hours old where one hour is kept, so that showing the page again must drop
  // it.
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
  // Defaults of its own, because the fixture's preferences have two languages on and the store
  // would not let the last one go.
  platform::InMemoryDefaults noLanguages;
  platform::DefaultsValue::Dictionary entries;
  for (L language : allCases<L>())
    entries.insert_or_assign(std::string(rawValue(language)),
                             platform::DefaultsValue::dictionary({{"enabled", platform::DefaultsValue::boolean(false)}}));
  noLanguages.set("languageSettings", platform::DefaultsValue::dictionary(entries));
  // Built only after the settings are in place, so that it starts from them. The check below makes
  // sure that no language was switched on while reading.
  Preferences none(noLanguages, loginItems, &layout);
  ASSERT_TRUE(none.enabledLanguages().empty());

  CorrectionSettingsView rules(none, model->history(), model->unknownWords(), model->modelOverride());
  // The view is never shown, so isVisible would be false for all its children. isVisibleTo asks
  // whether the text would be seen if the view were.
  EXPECT_TRUE(rules.noLanguagesText()->isVisibleTo(&rules));
  for (L language : allCases<L>()) EXPECT_FALSE(rules.rules(language)->isVisibleTo(&rules));
  LanguageSettingsView languages(none);
  EXPECT_TRUE(languages.emptyText()->isVisibleTo(&languages));
  EXPECT_FALSE(languages.removeButton()->isEnabled());
  // With none enabled, all seven languages are left to add, and there is none to remove.
  EXPECT_EQ(languages.availableLanguages().size(), 7u);
}

}  // namespace
}  // namespace quellmar::settings
