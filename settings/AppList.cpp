/*
 * Shows a set of application ids as rows and turns the buttons into calls of the given actions. It
 * does not change the set itself: an action changes the setting, the observed setting reports the
 * new set, and showApps builds the rows anew from it. The selection is kept as an id rather than a
 * row, so it survives each rebuild.
 */
#include "settings/AppList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

#include "history/InstalledApp.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Binding.h"
#include "platform/ui/ElidedLabel.h"
#include "platform/ui/QtString.h"
#include "platform/ui/Symbol.h"
#include "settings/ApplicationChooser.h"
#include "settings/ClickableRow.h"
#include "settings/NameOrder.h"
#include "settings/SettingsRow.h"

namespace quellmar::settings {

namespace {

constexpr qreal iconSize = 16;

ClickableRow* appRow(const InstalledApp& app) {
  auto* row = new ClickableRow(ClickableRow::Kind::listItem);
  const QString name = ui::toQString(app.name);
  const QString id = QString::fromStdString(app.bundleID);
  row->setAccessibleName(name);
  row->setAccessibleDescription(id);
  auto* line = new QHBoxLayout(row);
  settingsRow(line);
  line->setSpacing(8);
  auto* icon = new QLabel(row);
  icon->setFixedSize(iconSize, iconSize);
  line->addWidget(icon, 0, Qt::AlignVCenter);
  auto* title = new ui::ElidedLabel(name, Qt::ElideRight, row);
  // A fixed width makes the identifiers of all rows start in the same column. Those are cut in the
  // middle, which keeps both the start and the end of a long id readable.
  title->setFixedWidth(190);
  line->addWidget(title, 0, Qt::AlignVCenter);
  auto* identifier = new ui::ElidedLabel(id, Qt::ElideMiddle, row);
  ui::setTextStyle(identifier, ui::TextStyle::callout, ui::ColorRole::secondary);
  line->addWidget(identifier, 1, Qt::AlignVCenter);
  // The icon is copied into the callback, because `app` belongs to the caller and is gone when the
  // appearance changes later.
  ui::followAppearance(icon, [icon, symbol = app.icon] {
    icon->setPixmap(ui::appIconPixmap(symbol, {iconSize, iconSize}, icon->devicePixelRatioF(),
                                      ui::color(ui::ColorRole::secondary, icon->palette())));
  });
  return row;
}

}  // namespace

AppList::AppList(const Texts& texts, const platform::Observable<BundleIDSet>& bundleIDs, Actions actions,
                 QWidget* parent)
    : SettingsSection(texts.title, parent), actions_(std::move(actions)), empty_(new QWidget),
      add_(new QPushButton(QStringLiteral("Add App…"))), remove_(new QPushButton(QStringLiteral("Remove"))) {
  if (texts.trailing) setTrailing(*texts.trailing);
  setFooter(texts.note);
  auto* emptyRow = new QHBoxLayout(empty_);
  settingsRow(emptyRow);
  auto* emptyText = new QLabel(texts.emptyMessage, empty_);
  ui::setTextStyle(emptyText, ui::TextStyle::callout, ui::ColorRole::tertiary);
  emptyRow->addWidget(emptyText, 1, Qt::AlignVCenter);
  addRow(empty_);

  addAction(add_);
  addAction(remove_);
  connect(add_, &QPushButton::clicked, this, [this] { addApp(); });
  connect(remove_, &QPushButton::clicked, this, [this] { removeSelected(); });
  // The buttons keep their own width; "Reset", when there is one, stands at
  // the right end.
  addActionStretch();
  // A list without a default gets no Reset button, and reset_ stays null.
  if (actions_.reset) {
    reset_ = new QPushButton(QStringLiteral("Reset"));
    addAction(reset_);
    connect(reset_, &QPushButton::clicked, this, [this] { resetToDefault(); });
  }
  // Comes last, because showApps uses the empty row and the Remove button, which must exist before
  // the first set is shown.
  ui::observe(this, bundleIDs, [this](const BundleIDSet& now) { showApps(now); });
}

std::vector<ClickableRow*> AppList::appRows() const {
  std::vector<ClickableRow*> out;
  for (const auto& [id, row] : rows_) out.push_back(row);
  return out;
}

// Replaces all rows instead of comparing old and new. The old rows must leave the section before
// rows_ is cleared, since it holds the pointers to them.
void AppList::showApps(const BundleIDSet& bundleIDs) {
  for (const auto& [id, row] : rows_) removeRow(row);
  rows_.clear();
  std::vector<InstalledApp> apps;
  for (const std::string& id : bundleIDs) apps.push_back(InstalledApp::cached(id));
  const QCollator collator = nameOrder();
  std::ranges::sort(apps, [&collator](const InstalledApp& a, const InstalledApp& b) {
    return collator.compare(ui::toQString(a.name), ui::toQString(b.name)) < 0;
  });
  empty_->setVisible(apps.empty());
  for (const InstalledApp& app : apps) {
    ClickableRow* row = appRow(app);
    connect(row, &ClickableRow::clicked, this, [this, id = app.bundleID] { select(id); });
    addRow(row);
    rows_.emplace_back(app.bundleID, row);
  }
  // A selection that left the list goes with it.
  if (selection_ && !bundleIDs.contains(*selection_)) selection_.reset();
  // Needed even when the selection has not changed: the rows are new and carry no mark yet, and
  // the Remove button must follow the selection.
  select(selection_);
}

// The one place that sets a selection, so that marks and button agree with it. Without a selection
// the comparison is false for each row and Remove is disabled.
void AppList::select(std::optional<std::string> bundleID) {
  selection_ = std::move(bundleID);
  for (const auto& [id, row] : rows_) row->setOn(selection_ == id);
  remove_->setEnabled(selection_.has_value());
}

void AppList::addApp() {
  ApplicationChooser::choose(this, platform::systemApplicationDirectory(),
                             [this](std::optional<std::string> chosen) {
                               // No choice leaves the list and the selection as they are.
                               if (chosen) addApp(*chosen);
                             });
}

void AppList::addApp(const std::string& bundleID) {
  actions_.add(bundleID);
  // The new row is marked here if the setting has already reported the change; if it reports
  // later, showApps applies the selection again.
  select(bundleID);
}

void AppList::removeSelected() {
  if (!selection_) return;
  // A copy, because the action can lead to showApps, which clears selection_ once the id has left
  // the set; a reference into it would then be invalid during the call.
  const std::string removed = *selection_;
  actions_.remove(removed);
  select(std::nullopt);
}

void AppList::resetToDefault() {
  if (!actions_.reset) return;
  actions_.reset();
  // The selection is cleared even if the selected application is also in the default list.
  select(std::nullopt);
}

}  // namespace quellmar::settings
