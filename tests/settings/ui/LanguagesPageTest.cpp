/*
 * Exercises the Languages settings page: adding and removing languages, choosing a model for one,
 * the badge that compares models, the missing dictionary warning and what assistive technology
 * reads. The tests set the enabled languages in the preferences, open the page, act on its rows
 * and buttons, then check both the widgets and the preferences. Several change preferences while
 * the page is open, so they also require it to follow such changes. The add menu runs a nested
 * event loop, which is why its checks go through a helper that schedules them before opening it.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "SettingsWindowFixture.h"
#include "settings/ClickableRow.h"
#include "settings/LanguageEntry.h"
#include "settings/LanguageSettingsView.h"
#include "settings/SettingsNote.h"

namespace quellmar::settings {
namespace {

using L = CorrectionLanguage;

// Rows are looked up by language, and a removed language still has its row, hidden. Tests can
// therefore ask for a row whether or not the language is enabled.
class LanguagesPageTest : public SettingsWindowTest {
 protected:
  // Exactly `languages` enabled, with their default rules and no own model.
  void enableOnly(std::initializer_list<L> languages) {
    // The map gets an entry for each language, with the unlisted ones explicitly off, so no
    // earlier or default setting remains in effect.
    LanguageSettingsMap settings;
    for (L language : allCases<L>())
      settings[language] = {std::ranges::find(languages, language) != languages.end(), std::nullopt,
                            defaultRules(language)};
    preferences().setLanguageSettings(settings);
  }
  LanguageSettingsView& languages() { return page<LanguageSettingsView>(SettingsTab::languages); }
  const LanguageSettingsView::Row& row(L language) { return languages().row(language); }
  // Opens the add menu from the keyboard and runs `whileOpen` inside it.
  void withAddMenuOpen(const std::function<void(QMenu&)>& whileOpen) {
    QPushButton* add = languages().addButton();
    add->setFocus(Qt::TabFocusReason);
    // The focus may arrive a little later, and the key press below is meant for a focused button.
    // A failed assertion here leaves only this helper, not the test that called it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return add->hasFocus(); }, 3000));
    // Set only after the callback has finished. If the menu never opens, the scheduled block
    // returns early, this stays false and the wait at the end fails the test.
    bool ran = false;
    // The button runs its menu in a loop of its own; the check runs inside it.
    QTimer::singleShot(0, [&] {
      QMenu* menu = languages().addMenu();
      ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 3000)) << "the menu did not open";
      QTest::qWait(50);
      whileOpen(*menu);
      ran = true;
      // Closes the menu if the callback left it open; otherwise the button's loop would go on and
      // the key click below would not return.
      if (menu->isVisible()) menu->close();
    });
    // Does not return until the menu has closed, so the timer has to be queued before this line.
    QTest::keyClick(add, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran; }, 5000));
    settle();
  }
};

TEST_F(LanguagesPageTest, TheAddMenuOffersTheMissingLanguagesInTheirOrderFromTheKeyboard) {
  // Five languages are on, which leaves French and Dutch to offer, in that order.
  enableOnly({L::english, L::german, L::spanish, L::italian, L::portuguese});
  showWindow(SettingsTab::languages);
  withAddMenuOpen([&](QMenu& menu) {
    EXPECT_TRUE(languages().isAdding());
    QStringList offered;
    for (QAction* item : menu.actions()) offered << item->text();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("French"), QStringLiteral("Dutch")}));
    photograph("languages-add-menu");
    // No item is active when the menu opens: the first Down reaches French, the second Dutch.
    QTest::keyClick(&menu, Qt::Key_Down);
    QTest::keyClick(&menu, Qt::Key_Down);
    EXPECT_EQ(menu.activeAction()->text(), QStringLiteral("Dutch"));
    QTest::keyClick(&menu, Qt::Key_Return);
  });
  // The page counts as adding only while the menu is open. The checks after it show the whole
  // effect of Return: the language is enabled, its row appears and becomes the selection.
  EXPECT_FALSE(languages().isAdding());
  EXPECT_TRUE(preferences().languageSettings().get().at(L::dutch).isEnabled);
  EXPECT_EQ(languages().selection(), L::dutch);
  EXPECT_TRUE(row(L::dutch).row->isOn()) << "the new row is selected";
  EXPECT_TRUE(row(L::dutch).row->isVisible());
  photograph("languages-dutch-added");
}

// Removal has two conditions, a selected row and at least one other enabled language. The test
// meets them one after the other and ends with the opposite limit, where nothing is left to add.
TEST_F(LanguagesPageTest, RemoveNeedsASelectionAndASecondLanguage) {
  enableOnly({L::english});
  showWindow(SettingsTab::languages);
  EXPECT_FALSE(languages().removeButton()->isEnabled()) << "nothing selected";
  QTest::mouseClick(row(L::english).row, Qt::LeftButton);
  EXPECT_EQ(languages().selection(), L::english);
  EXPECT_FALSE(languages().removeButton()->isEnabled()) << "the last language stays";
  // Calls the action itself, past the disabled button, so the rule that the last language stays
  // must hold there too.
  languages().removeSelected();
  EXPECT_TRUE(preferences().languageSettings().get().at(L::english).isEnabled);

  enableOnly({L::english, L::french});
  // English is still selected from before, so enabling a second language is enough to enable the
  // button, with no new click.
  EXPECT_TRUE(languages().removeButton()->isEnabled());
  // A row takes Space and moves on with Down.
  row(L::english).row->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(QTest::qWaitFor([&] { return row(L::english).row->hasFocus(); }, 3000));
  QTest::keyClick(row(L::english).row, Qt::Key_Down);
  // Down moves the focus alone; the selection changes when Space is pressed on the focused row.
  EXPECT_TRUE(row(L::french).row->hasFocus());
  QTest::keyClick(row(L::french).row, Qt::Key_Space);
  EXPECT_EQ(languages().selection(), L::french);
  QTest::mouseClick(languages().removeButton(), Qt::LeftButton);
  EXPECT_FALSE(preferences().languageSettings().get().at(L::french).isEnabled);
  EXPECT_FALSE(row(L::french).row->isVisible());
  // The selection does not jump to a neighbour after a removal, so a second click on the button
  // cannot remove another language.
  EXPECT_EQ(languages().selection(), std::nullopt);
  EXPECT_FALSE(languages().removeButton()->isEnabled());

  for (L language : allCases<L>())
    changeLanguage(preferences(), language, [](LanguageSettings& entry) { entry.isEnabled = true; });
  EXPECT_FALSE(languages().addButton()->isEnabled()) << "nothing left to add";
}

TEST_F(LanguagesPageTest, ALanguageSwitchedOffAndOnAgainGetsBackItsRulesAndModel) {
  enableOnly({L::english, L::french});
  // Gives French a model of its own and takes one rule away, so that a return to the defaults
  // would show as a difference.
  changeLanguage(preferences(), L::french, [](LanguageSettings& entry) {
    entry.model = ModelChoice::local(LocalModel::gemma4_e2b);
    entry.allowedRules.erase(CorrectionRule::commas);
  });
  const LanguageSettings before = preferences().languageSettings().get().at(L::french);
  showWindow(SettingsTab::languages);
  EXPECT_EQ(row(L::french).model->currentText(), QStringLiteral("Gemma 4 E2B"));
  QTest::mouseClick(row(L::french).row, Qt::LeftButton);
  QTest::mouseClick(languages().removeButton(), Qt::LeftButton);
  languages().enable(L::french);
  // Compares the whole entry, so removing may change nothing but the enabled flag, and enabling
  // must bring that back.
  EXPECT_EQ(preferences().languageSettings().get().at(L::french), before);

  // "Default model" takes the language's own model away, stored without "model".
  row(L::french).model->setCurrentIndex(0);
  // As setCurrentIndex does not emit activated, the user's choice is reported by hand; entry 0
  // stands for the default model.
  Q_EMIT row(L::french).model->activated(0);
  EXPECT_EQ(preferences().languageSettings().get().at(L::french).model, std::nullopt);
  const auto saved = stored("languageSettings");
  ASSERT_TRUE(saved && saved->as<platform::DefaultsValue::Dictionary>());
  const auto& french = *saved->as<platform::DefaultsValue::Dictionary>()->at("french").as<platform::DefaultsValue::Dictionary>();
  // The absence of an own model is stored as a missing key, not as an empty value.
  EXPECT_FALSE(french.contains("model"));
}

TEST_F(LanguagesPageTest, TheBadgeComparesTheModelInUseWithTheOneThatMeasuredBest) {
  enableOnly({L::english, L::german, L::french, L::dutch});
  // English alone gets its own model; the other three use the default, so the cases cover both
  // sources of the model in use.
  changeLanguage(preferences(), L::english,
                 [](LanguageSettings& entry) { entry.model = ModelChoice::local(LocalModel::qwen35_2b); });
  showWindow(SettingsTab::languages);
  struct Case {
    L language;
    // The tool tip gives the lead in points, while the accessible name says the same without the
    // number.
    QString toolTip;
    QString label;
  };
  // Covers three outcomes: the model in use is behind by 0 points and still not called best
  // (English), is itself the best (German), or is behind by a clear lead (French and Dutch).
  const Case onDevice[] = {
      {L::english, "On-device measured 0 points better than Qwen3.5 2B for English.",
       "On-device measured better than Qwen3.5 2B for English"},
      {L::german, "On-device measured best for German, and is the one in use.",
       "German uses On-device, which measured best"},
      {L::french, "Gemma 4 E2B measured 9 points better than On-device for French.",
       "Gemma 4 E2B measured better than On-device for French"},
      {L::dutch, "Gemma 4 E2B measured 4 points better than On-device for Dutch.",
       "Gemma 4 E2B measured better than On-device for Dutch"},
  };
  for (const Case& c : onDevice) {
    EXPECT_EQ(row(c.language).badge->toolTip(), c.toolTip);
    EXPECT_EQ(row(c.language).badge->accessibleName(), c.label);
  }
  photograph("languages-badges");
  // The default moves to Gemma on the Models page: German's badge follows.
  preferences().setBackend(CorrectorBackend::local);
  // Backend and local model together make Gemma the default. German has no model of its own, so it
  // drops from best to 1 point behind, while French, 9 points behind before, now uses its best.
  preferences().setLocalModel(LocalModel::gemma4_e2b);
  EXPECT_EQ(row(L::german).badge->toolTip(),
            QStringLiteral("On-device measured 1 points better than Gemma 4 E2B for German."));
  EXPECT_EQ(row(L::french).badge->toolTip(), QStringLiteral("Gemma 4 E2B measured best for French, and is the one in use."));
}

TEST_F(LanguagesPageTest, ALanguageWithoutItsDictionaryStaysOnAndNamesThePackage) {
  // None of these serves Dutch. Names with a region, such as en_US, and without one, such as fr,
  // are both in use; "nl" alone is enough further down.
  spell.setLanguages({"en_US", "de_DE", "fr"});
  enableOnly({L::english, L::dutch});
  showWindow(SettingsTab::languages);
  // A missing dictionary leads to a warning and not to switching the language off, which would
  // override the user's choice.
  EXPECT_TRUE(preferences().languageSettings().get().at(L::dutch).isEnabled);
  SettingsNote* warning = row(L::dutch).warning;
  ASSERT_TRUE(warning->isVisible());
  EXPECT_EQ(warning->text(),
            QStringLiteral("No dictionary for Dutch is installed, so its words cannot be checked. Install hunspell-nl."));
  // The row repeats the warning as its description, so a screen reader user hears it on the row
  // itself.
  EXPECT_EQ(row(L::dutch).row->accessibleDescription(), warning->text());
  EXPECT_FALSE(row(L::english).warning->isVisible());
  photograph("languages-missing-dictionary");

  // Installed meanwhile: the warning goes when the page is shown again.
  spell.setLanguages({"en_US", "nl"});
  // Leaving the page and coming back is what makes it look at the dictionaries again.
  showWindow(SettingsTab::general);
  showWindow(SettingsTab::languages);
  EXPECT_FALSE(row(L::dutch).warning->isVisible());
}

TEST_F(LanguagesPageTest, RowsAreListItemsThatSaySelected) {
  enableOnly({L::english, L::german});
  showWindow(SettingsTab::languages);
  QTest::mouseClick(row(L::german).row, Qt::LeftButton);
  // Taken after the click, as the list holds the states at this moment and does not follow later
  // changes.
  const std::vector<AccessibleNode> tree = accessibleTree(&window());
  const auto node = [&](const QString& name) {
    return std::ranges::find_if(tree, [&](const AccessibleNode& n) { return n.role == QAccessible::ListItem && n.name == name; });
  };
  // Both rows must be found before their states are read, since the end iterator cannot be
  // dereferenced.
  ASSERT_NE(node(QStringLiteral("German")), tree.end());
  ASSERT_NE(node(QStringLiteral("English")), tree.end());
  EXPECT_TRUE(node(QStringLiteral("German"))->state.selected);
  EXPECT_FALSE(node(QStringLiteral("English"))->state.selected);
  // A pop-up's name is its choice here; its label is the language, by relation.
  QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(row(L::german).model);
  // The language name reaches the pop-up through a label relation, and its value is the chosen
  // model. Without the relation, several pop-ups reading "Default model" could not be told apart.
  const auto labels = menu->relations(QAccessible::Label);
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels.front().first->text(QAccessible::Name), QStringLiteral("German"));
  EXPECT_EQ(menu->text(QAccessible::Value), QStringLiteral("Default model"));
  EXPECT_TRUE(std::ranges::any_of(tree, [](const AccessibleNode& n) {
    return n.role == QAccessible::ButtonMenu && n.name == QStringLiteral("Add Language…");
  }));

}

}  // namespace
}  // namespace quellmar::settings
