/*
 * Fills three filter menus from the history and reports a choice as a complete set of filters.
 * Choosing does not change the bar's labels: onChoose receives a copy of the filters last shown
 * with one part replaced, and the labels follow when showChoices is called again. Each such call
 * refills the menus, so their items always carry the filters of the latest call.
 */
#include "history/ui/HistoryFilterBar.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

#include "history/InstalledApp.h"
#include "history/ui/FilterMenuButton.h"
#include "history/ui/HistoryColumns.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/QtString.h"
#include "platform/ui/SafeText.h"

namespace quellmar::history_ui {

namespace {

QString appName(const std::string& bundleID) { return ui::toQString(InstalledApp::cached(bundleID).name); }

// A heading for a column that has no filter; its fixed width keeps the menus after it in line with
// the rows.
QLabel* columnTitle(const QString& text, int width, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setFixedWidth(width);
  ui::setTextStyle(label, ui::TextStyle::caption, ui::ColorRole::secondary);
  return label;
}

// A menu whose items are checkable and exclusive; `add` puts one in.
class ChoiceMenu {
 public:
  // Refills the button's menu in place: it may be open while the history changes.
  explicit ChoiceMenu(FilterMenuButton* button) : menu_(button->menu()) {
    if (!menu_) {
      menu_ = new QMenu(button);
      button->setMenu(menu_);
    }
    menu_->clear();
    // Clearing removes the actions but not their group, which is a child of the menu and would
    // pile up with each refill. A menu just made has none, and deleting null does nothing.
    delete menu_->findChild<QActionGroup*>();
    // A group is exclusive by default, so checking one item unchecks the others.
    group_ = new QActionGroup(menu_);
  }

  void add(const QString& title, bool chosen, std::function<void()> choose) {
    QAction* action = menu_->addAction(ui::literalMenuText(title));
    action->setCheckable(true);
    action->setChecked(chosen);
    group_->addAction(action);
    // Choosing refills this menu; that waits until the menu has let go of the item.
    QObject::connect(action, &QAction::triggered, menu_, std::move(choose), Qt::QueuedConnection);
  }

  void addSeparator() { menu_->addSeparator(); }

 private:
  // Both pointers refer to objects with Qt parents: the button owns a menu made here, and the menu
  // owns the group. A ChoiceMenu can therefore go out of scope while its menu lives on.
  QMenu* menu_;
  QActionGroup* group_;
};

}  // namespace

HistoryFilterBar::HistoryFilterBar(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  // The side margin of 32 equals the list's padding of 20 plus a row's padding of 12, which puts
  // each menu above its column.
  layout->setContentsMargins(32, 8, 32, 8);
  layout->setSpacing(columns::spacing);
  app_ = new FilterMenuButton(QStringLiteral("App"), columns::app, this);
  changes_ = new FilterMenuButton(QStringLiteral("Changes"), columns::changes, this);
  language_ = new FilterMenuButton(QStringLiteral("Language"), columns::languages, this);
  count_ = new QLabel(this);
  count_->setTextFormat(Qt::PlainText);
  ui::setTextStyle(count_, ui::TextStyle::caption, ui::ColorRole::secondary);
  layout->addWidget(app_);
  layout->addWidget(columnTitle(QStringLiteral("Time"), columns::time, this));
  layout->addWidget(changes_);
  layout->addWidget(language_);
  layout->addWidget(columnTitle(QStringLiteral("Model"), columns::models, this));
  layout->addStretch(1);
  layout->addWidget(count_);
}

void HistoryFilterBar::showChoices(const std::vector<CorrectionHistory::Entry>& entries, const HistoryFilters& filters,
                                   std::size_t shown) {
  // What an item does: the filters as they are, with its own change.
  const auto choosing = [this, filters](std::function<void(HistoryFilters&)> change) {
    // Filters and change are captured by value, as the items outlive this call. With an app and a
    // language chosen, "All languages" clears only the language and passes the app on.
    return [this, filters, change = std::move(change)] {
      HistoryFilters next = filters;
      change(next);
      if (onChoose) onChoose(next);
    };
  };

  ChoiceMenu apps(app_);
  apps.add(QStringLiteral("All apps"), !filters.app, choosing([](HistoryFilters& next) { next.app.reset(); }));
  apps.addSeparator();
  for (const std::string& bundleID : appChoices(entries, [](const std::string& id) { return InstalledApp::cached(id).name; }))
    apps.add(appName(bundleID), filters.app == bundleID,
             choosing([bundleID](HistoryFilters& next) { next.app = bundleID; }));
  // The label comes from the filter, not from the menu's items, so it does not depend on the app
  // still having entries.
  app_->setChoice(filters.app ? std::optional(appName(*filters.app)) : std::nullopt);

  ChoiceMenu kinds(changes_);
  // These choices are a fixed list and do not vary with the entries.
  for (const ShowFilter kind : allShowFilters)
    kinds.add(ui::toQString(title(kind)), filters.show == kind, choosing([kind](HistoryFilters& next) { next.show = kind; }));
  // "Everything" is no choice: the label keeps its placeholder.
  changes_->setChoice(filters.show == ShowFilter::all ? std::nullopt : std::optional(ui::toQString(title(filters.show))));

  const std::vector<CorrectionLanguage> languages = languageChoices(entries);
  ChoiceMenu languageMenu(language_);
  languageMenu.add(QStringLiteral("All languages"), !filters.language,
                   choosing([](HistoryFilters& next) { next.language.reset(); }));
  languageMenu.addSeparator();
  for (const CorrectionLanguage language : languages)
    languageMenu.add(ui::toQString(displayName(language)), filters.language == language,
                     choosing([language](HistoryFilters& next) { next.language = language; }));
  // Without any language in the history there is nothing to choose between, so the button is
  // disabled, though "All languages" is still in its menu.
  language_->setEnabled(!languages.empty());
  language_->setChoice(filters.language ? std::optional(ui::toQString(displayName(*filters.language))) : std::nullopt);

  count_->setText(ui::toQString(countText(shown, entries)));
}

}  // namespace quellmar::history_ui
