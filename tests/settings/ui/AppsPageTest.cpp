/*
 * Drives the Apps page, where a denied and an allowed list hold applications by identifier and
 * show them by name. The tests change the lists through the buttons, the chooser or addApp, then
 * compare three places that must agree: the rows on the page, the preferences in memory and the
 * stored defaults. They also cover the order of the names, the selection each list keeps for
 * itself, scrolling and what a screen reader is told.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "SettingsWindowFixture.h"
#include "history/InstalledApp.h"
#include "settings/AppList.h"
#include "settings/AppSettingsView.h"
#include "settings/ApplicationChooser.h"
#include "settings/ClickableRow.h"

namespace quellmar::settings {
namespace {

// Adds the page's own shortcuts to the settings window fixture. apps() looks the page up anew on
// each call, and names() and storedList() give the shown and the stored side of the same list.
class AppsPageTest : public SettingsWindowTest {
 protected:
  AppSettingsView& apps() { return page<AppSettingsView>(SettingsTab::apps); }
  // The names come in the order of the rows, so comparing the result with a list checks the
  // sorting too.
  static QStringList names(AppList* list) {
    QStringList shown;
    for (ClickableRow* row : list->appRows()) shown << row->accessibleName();
    return shown;
  }
  // A missing key, a value that is no array and an empty array all give an empty set. A test that
  // has to tell them apart must read stored() itself.
  std::set<std::string> storedList(std::string_view key) const {
    std::set<std::string> ids;
    const auto value = stored(key);
    if (!value || !value->as<platform::DefaultsValue::Array>()) return ids;
    for (const auto& item : *value->as<platform::DefaultsValue::Array>()) ids.insert(*item.as<std::string>());
    return ids;
  }
  // Opens the chooser of `list` and waits for it.
  ApplicationChooser* openChooser(AppList* list) {
    QTest::mouseClick(list->addButton(), Qt::LeftButton);
    ApplicationChooser* chooser = nullptr;
    // Only a visible chooser counts, so one that was closed before is not taken for the new one.
    // After 3 s without any the result is null, which callers check before they use it.
    EXPECT_TRUE(QTest::qWaitFor([&] {
      for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<ApplicationChooser*>(widget); found && found->isVisible()) chooser = found;
      return chooser != nullptr;
    }, 3000));
    return chooser;
  }
};

TEST_F(AppsPageTest, AtFirstTheDeniedListHoldsTheWellKnownAppsByName) {
  showWindow(SettingsTab::apps);
  EXPECT_EQ(preferences().deniedBundleIDs().get(), defaultDeniedAppIDs());
  const QStringList shown = names(apps().deniedList());
  // One row for each identifier: two that were merged or one without a row would change the count.
  EXPECT_EQ(shown.size(), static_cast<qsizetype>(defaultDeniedAppIDs().size()));
  EXPECT_EQ(shown.front(), QStringLiteral("1Password")) << "digits first, then letters whatever their case";
  EXPECT_LT(shown.indexOf(QStringLiteral("IntelliJ IDEA")), shown.indexOf(QStringLiteral("Konsole")));
  for (const char* macOnly : {"iTerm2", "Xcode", "Ghostty", "1Password 7"})
    EXPECT_FALSE(shown.contains(QString::fromUtf8(macOnly))) << macOnly;
  EXPECT_TRUE(apps().allowedList()->appRows().empty());
  EXPECT_TRUE(apps().allowedList()->emptyText()->isVisible());
  EXPECT_FALSE(apps().deniedList()->emptyText()->isVisible());
  // Without "Reset" the buttons keep their own width too.
  for (AppList* list : {apps().deniedList(), apps().allowedList()})
    for (QPushButton* button : {list->addButton(), list->removeButton()})
      EXPECT_EQ(button->width(), button->sizeHint().width()) << button->text().toStdString();
  photograph("apps");

  // An identifier of the original platform shows by name once a user stored it.
  preferences().setDeniedBundleIDs({"com.apple.Terminal", "org.kde.konsole"});
  // As identifiers com.apple.Terminal sorts before org.kde.konsole, yet Konsole comes first: the
  // rows are ordered by the name shown.
  EXPECT_EQ(names(apps().deniedList()), (QStringList{"Konsole", "Terminal"}));
}

TEST_F(AppsPageTest, RemoveAddAndResetChangeTheStoredListAndTheSelection) {
  showWindow(SettingsTab::apps);
  AppList* denied = apps().deniedList();
  EXPECT_FALSE(denied->removeButton()->isEnabled());
  ClickableRow* first = denied->appRows().front();
  QTest::mouseClick(first, Qt::LeftButton);
  EXPECT_TRUE(denied->removeButton()->isEnabled());
  EXPECT_TRUE(first->isOn());
  // Copied before the removal, which clears the selection.
  const std::string removed = *denied->selection();
  QTest::mouseClick(denied->removeButton(), Qt::LeftButton);
  EXPECT_FALSE(preferences().deniedBundleIDs().get().contains(removed));
  EXPECT_FALSE(storedList("deniedBundleIDs").contains(removed));
  EXPECT_EQ(denied->selection(), std::nullopt);
  EXPECT_FALSE(denied->removeButton()->isEnabled());

  // An application already listed stays once, and is selected.
  const BundleIDSet before = preferences().deniedBundleIDs().get();
  // This one is among the defaults and is not the first row removed above, so the set has to stay
  // equal.
  denied->addApp("org.gnome.Terminal");
  EXPECT_EQ(preferences().deniedBundleIDs().get(), before);
  EXPECT_EQ(denied->selection(), "org.gnome.Terminal");

  // One addition to each list, so that the reset below has something to drop in the denied list
  // and something to leave alone in the allowed one.
  apps().allowedList()->addApp("org.example.Mail");
  denied->addApp("org.example.Browser");
  QTest::mouseClick(denied->resetButton(), Qt::LeftButton);
  EXPECT_EQ(preferences().deniedBundleIDs().get(), defaultDeniedAppIDs()) << "the removed one back, the added one gone";
  EXPECT_EQ(storedList("deniedBundleIDs"), defaultDeniedAppIDs());
  EXPECT_EQ(denied->selection(), std::nullopt);
  EXPECT_EQ(preferences().allowedBundleIDs().get(), (BundleIDSet{"org.example.Mail"})) << "the other list stays";
  EXPECT_EQ(apps().allowedList()->selection(), "org.example.Mail") << "each list keeps its own selection";
  // Only the denied list has defaults to go back to, and the allowed list offers no reset button.
  EXPECT_EQ(apps().allowedList()->resetButton(), nullptr);
}

TEST_F(AppsPageTest, AnEmptiedListSaysSoAndIsStoredEmpty) {
  showWindow(SettingsTab::apps);
  // A single entry, so that one removal empties the list.
  preferences().setDeniedBundleIDs({"org.example.Browser"});
  AppList* denied = apps().deniedList();
  QTest::mouseClick(denied->appRows().front(), Qt::LeftButton);
  QTest::mouseClick(denied->removeButton(), Qt::LeftButton);
  EXPECT_TRUE(denied->emptyText()->isVisible());
  EXPECT_TRUE(denied->appRows().empty());
  // Read directly because storedList() gives an empty set for a missing key as well. Here the
  // array itself must be there, with nothing in it.
  const auto value = stored("deniedBundleIDs");
  ASSERT_TRUE(value && value->as<platform::DefaultsValue::Array>());
  EXPECT_TRUE(value->as<platform::DefaultsValue::Array>()->empty());
  photograph("apps-empty");
}

TEST_F(AppsPageTest, TheChooserListsTheMenusAppsAndGivesTheDesktopEntryID) {
  showWindow(SettingsTab::apps);
  AppList* allowed = apps().allowedList();
  ApplicationChooser* chooser = openChooser(allowed);
  ASSERT_NE(chooser, nullptr);
  QStringList listed;
  for (int i = 0; i < chooser->list()->count(); ++i) listed << chooser->list()->item(i)->text();
  EXPECT_TRUE(listed.contains(QStringLiteral("Mail")));
  EXPECT_FALSE(listed.contains(QStringLiteral("Background Daemon"))) << "kept out of the menus";
  // Compared as plain text "Notes 10" would come first, since 1 sorts before 2. The chooser
  // compares the numbers, 2 before 10.
  EXPECT_LT(listed.indexOf(QStringLiteral("Notes 2")), listed.indexOf(QStringLiteral("Notes 10")));
  QTest::keyClicks(chooser->filter(), QStringLiteral("notes"));
  std::vector<QString> shown;
  // The filter hides the items that do not match and leaves them in the list, so count() stays the
  // same and each item has to be asked. Lower-case "notes" finds "Notes 2": case does not matter.
  for (int i = 0; i < chooser->list()->count(); ++i)
    if (!chooser->list()->item(i)->isHidden()) shown.push_back(chooser->list()->item(i)->text());
  EXPECT_EQ(shown, (std::vector<QString>{"Notes 2", "Notes 10"}));
  QTest::qWait(50);
  photograph("apps-chooser");
  // Return in the filter field is enough to accept: no row was clicked, and the first of the two
  // matches, Notes 2, is added.
  QTest::keyClick(chooser->filter(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !allowed->appRows().empty(); }, 3000));
  // What is stored is the identifier of the desktop entry, not the name the chooser showed.
  EXPECT_EQ(preferences().allowedBundleIDs().get(), (BundleIDSet{"org.example.Notes2"}));
  EXPECT_EQ(allowed->selection(), "org.example.Notes2");

  // Cancelled: nothing changes.
  chooser = openChooser(allowed);
  ASSERT_NE(chooser, nullptr);
  chooser->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
  settle();
  EXPECT_EQ(preferences().allowedBundleIDs().get(), (BundleIDSet{"org.example.Notes2"}));

  allowed->addApp("org.example.Notes10");
  // The identifiers sort the other way as text, Notes10 before Notes2, so this order can only come
  // from the names.
  EXPECT_EQ(names(allowed), (QStringList{"Notes 2", "Notes 10"})) << "by the number's value";
}

// One app more can make the page taller than the window: it then scrolls,
// and the list the user is adding to stays in view, not the page's top.
TEST_F(AppsPageTest, AddingAppsKeepsTheListBeingAddedToInView) {
  showWindow(SettingsTab::apps);
  QScrollArea* area = window().pageArea(SettingsTab::apps);
  QScrollBar* bar = area->verticalScrollBar();
  // Starts at the lower end of the page. While the page still fits, the maximum equals the minimum
  // and this moves nothing.
  bar->setValue(bar->maximum());
  settle();
  AppList* allowed = apps().allowedList();
  QPushButton* add = allowed->addButton();
  add->setFocus(Qt::TabFocusReason);
  // The whole button has to be inside the viewport. With a viewport 600 high and a button of 30,
  // its top may lie anywhere from 0 to 570.
  const auto inView = [&] {
    const QPoint at = add->mapTo(area->viewport(), QPoint(0, 0));
    return at.y() >= 0 && at.y() + add->height() <= area->viewport()->height();
  };
  ASSERT_TRUE(inView());
  // Stops at the first jump, so that the checks and the screenshot below see the page as it was
  // then.
  for (int i = 0; i < 30 && inView(); ++i) {
    allowed->addApp("org.example.Added" + std::to_string(i));
    add->setFocus(Qt::TabFocusReason);
    settle();
    // The second round lets work run that the first one queued, before the position is read.
    settle();
  }
  EXPECT_TRUE(inView()) << "the page jumped away from the list";
  // Without a scroll bar the page never outgrew the window, and the button staying in view would
  // prove nothing.
  EXPECT_TRUE(bar->isVisible()) << "the page came to scroll";
  photograph("apps-added-below");
}

TEST_F(AppsPageTest, AppRowsAreListItemsNamedByTheirApp) {
  preferences().setDeniedBundleIDs({"org.example.Mail", "org.gnome.TextEditor"});
  showWindow(SettingsTab::apps);
  // Sorted by name the last row is Text Editor, after Mail. The tree is read after the click, so
  // it holds the selected state.
  QTest::mouseClick(apps().deniedList()->appRows().back(), Qt::LeftButton);
  const std::vector<AccessibleNode> tree = accessibleTree(&window());
  const auto item = std::ranges::find_if(tree, [](const AccessibleNode& n) {
    return n.role == QAccessible::ListItem && n.name == QStringLiteral("Text Editor");
  });
  ASSERT_NE(item, tree.end());
  EXPECT_TRUE(item->state.selected);
  // The name tells the application and the description its identifier, which keeps two of the same
  // name apart.
  EXPECT_EQ(item->description, QStringLiteral("org.gnome.TextEditor"));
}

}  // namespace
}  // namespace quellmar::settings
