/*
 * Shows a list of applications in name order, narrows it as the user types, and hands back the id
 * of the current one. The constructor fills the list once from the directory; after that the
 * filter hides and shows items and adds or removes none. What counts as chosen is the list's
 * current item, provided it is not hidden, and the Choose button, applyFilter() and chosen() all
 * go by that rule. choose() wraps this in a dialog that deletes itself and reports through a
 * callback.
 */
#include "settings/ApplicationChooser.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/ui/Colors.h"
#include "platform/ui/QtString.h"
#include "platform/ui/Symbol.h"
#include "platform/workspace/ApplicationDirectory.h"
#include "settings/NameOrder.h"

namespace quellmar::settings {

namespace {

// The id is kept apart from the item's text, since two applications may share a display name.
constexpr int identifierRole = Qt::UserRole;
constexpr qreal iconSize = 24;

}  // namespace

ApplicationChooser::ApplicationChooser(const platform::ApplicationDirectory& directory, QWidget* parent)
    : QDialog(parent), filter_(new QLineEdit(this)), list_(new QListWidget(this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Cancel, this)) {
  setWindowTitle(QStringLiteral("Add App"));
  auto* column = new QVBoxLayout(this);
  filter_->setPlaceholderText(QStringLiteral("Filter"));
  filter_->setAccessibleName(QStringLiteral("Filter"));
  filter_->setClearButtonEnabled(true);
  column->addWidget(filter_);
  list_->setAccessibleName(QStringLiteral("Applications"));
  list_->setIconSize(QSize(iconSize, iconSize));
  list_->setUniformItemSizes(true);
  column->addWidget(list_);
  QPushButton* choose = buttons_->addButton(QStringLiteral("Choose"), QDialogButtonBox::AcceptRole);
  choose->setDefault(true);
  // Nothing is current yet, so there is nothing to accept; the currentItemChanged handler below
  // enables the button.
  choose->setEnabled(false);
  column->addWidget(buttons_);

  auto applications = directory.applications();
  const QCollator collator = nameOrder();
  // The names are compared with the collator and not by code unit, so the order follows its rules
  // for case and accents.
  std::ranges::sort(applications, [&collator](const auto& a, const auto& b) {
    return collator.compare(ui::toQString(a.second.displayName), ui::toQString(b.second.displayName)) < 0;
  });
  const QColor tint = ui::color(ui::ColorRole::secondary, palette());
  for (const auto& [id, application] : applications) {
    auto* item = new QListWidgetItem(ui::toQString(application.displayName), list_);
    item->setIcon(QIcon(ui::appIconPixmap(application.icon, {iconSize, iconSize}, devicePixelRatioF(), tint)));
    item->setData(identifierRole, QString::fromStdString(id));
    item->setToolTip(QString::fromStdString(id));
  }

  connect(filter_, &QLineEdit::textChanged, this, [this] { applyFilter(); });
  // Captures the button itself, since no member holds it. A null current item, as when the filter
  // matches nothing, disables it again.
  connect(list_, &QListWidget::currentItemChanged, this,
          [choose](QListWidgetItem* current) { choose->setEnabled(current && !current->isHidden()); });
  connect(list_, &QListWidget::itemActivated, this, [this] { accept(); });
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
  resize(420, 480);
}

void ApplicationChooser::applyFilter() {
  // Trimmed, so a field with only spaces counts as empty and shows the whole list.
  const QString wanted = filter_->text().trimmed();
  QListWidgetItem* firstShown = nullptr;
  for (int i = 0; i < list_->count(); ++i) {
    QListWidgetItem* item = list_->item(i);
    const bool shown = wanted.isEmpty() || item->text().contains(wanted, Qt::CaseInsensitive) ||
                       item->data(identifierRole).toString().contains(wanted, Qt::CaseInsensitive);
    item->setHidden(!shown);
    if (shown && !firstShown) firstShown = item;
  }
  // A current item that still matches is kept while the user types. Otherwise the first match
  // becomes current, so Return can accept it. With no match firstShown is null, which leaves no
  // current item and disables Choose; once something matches again, the first match is picked.
  if (!list_->currentItem() || list_->currentItem()->isHidden()) list_->setCurrentItem(firstShown);
}

std::optional<std::string> ApplicationChooser::chosen() const {
  const QListWidgetItem* current = list_->currentItem();
  if (!current || current->isHidden()) return std::nullopt;
  return current->data(identifierRole).toString().toStdString();
}

void ApplicationChooser::choose(QWidget* parent, const platform::ApplicationDirectory& directory,
                                std::function<void(std::optional<std::string>)> done) {
  auto* chooser = new ApplicationChooser(directory, parent);
  chooser->setAttribute(Qt::WA_DeleteOnClose);
  // The dialog is still alive here, because WA_DeleteOnClose deletes it through the event loop and
  // not at once. An accepted dialog still passes none if chosen() finds no visible current item,
  // so `done` must cope with that as with a cancel.
  connect(chooser, &QDialog::finished, chooser, [chooser, done = std::move(done)](int result) {
    done(result == QDialog::Accepted ? chooser->chosen() : std::nullopt);
  });
  // Returns at once; the answer comes later through finished. Anything `done` captures must
  // therefore outlive this call.
  chooser->open();
}

}  // namespace quellmar::settings
