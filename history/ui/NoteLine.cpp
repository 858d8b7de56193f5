/*
 * Shows one note as a line that can take the focus: the labels sit in a layout, and the symbol is
 * painted by hand in the margin left of them. The mouse and the keyboard both end in
 * openContextMenu(), which builds the menu afresh through makeContextMenu() and shows it only if
 * it has items.
 */
#include "history/ui/NoteLine.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

#include "history/EntryTexts.h"
#include "history/WordAction.h"
#include "history/ui/HistoryColumns.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/FocusFrame.h"
#include "platform/ui/ElidedLabel.h"
#include "platform/ui/QtString.h"
#include "platform/ui/SafeText.h"
#include "platform/ui/Symbol.h"

namespace quellmar::history_ui {

NoteLine::NoteLine(CorrectionNote note, QWidget* parent) : QWidget(parent), note_(std::move(note)) {
  setFocusPolicy(Qt::StrongFocus);
  auto* layout = new QHBoxLayout(this);
  // The symbol is painted in the margin's frame.
  layout->setContentsMargins(lineLabelWidth + 8, 0, 0, 0);
  layout->setSpacing(8);
  const QString change = ui::toQString(noteChangeText(note_));
  change_ = new ui::ElidedLabel(change, Qt::ElideMiddle, this);
  ui::setTextStyle(change_, ui::TextStyle::callout);
  layout->addWidget(change_, 0, Qt::AlignBaseline);
  // The symbol is only painted, so the outcome is put into words here for assistive technologies.
  QString accessibleName = change;
  if (note_.refusal) {
    const QString sentence = ui::toQString(note_.refusal->message());
    auto* refusal = new ui::ElidedLabel(sentence, Qt::ElideRight, this);
    ui::setTextStyle(refusal, ui::TextStyle::callout, ui::ColorRole::secondary);
    layout->addWidget(refusal, 0, Qt::AlignBaseline);
    accessibleName += QStringLiteral(", not applied: ") + sentence;
  } else {
    accessibleName += QStringLiteral(", applied");
  }
  layout->addStretch(1);
  setAccessibleName(accessibleName);
}

std::unique_ptr<QMenu> NoteLine::makeContextMenu() {
  auto menu = std::make_unique<QMenu>(this);
  // The dictionary's state now decides which item is offered.
  if (const auto action = wordActions(note_)) {
    QAction* item = menu->addAction(ui::literalMenuText(ui::toQString(action->title())));
    // The action is copied into the closure, since the local one is gone by the time the item is
    // clicked.
    connect(item, &QAction::triggered, this, [action = *action] { action.perform(); });
    QAction* detail = menu->addAction(ui::literalMenuText(ui::toQString(action->detail())));
    // The detail is there to be read, not chosen.
    detail->setEnabled(false);
  }
  return menu;
}

void NoteLine::openContextMenu(QPoint at) {
  std::unique_ptr<QMenu> menu = makeContextMenu();
  if (menu->isEmpty()) return;
  // popup() returns at once, so the menu must outlive this function: ownership leaves the pointer
  // and the menu deletes itself on closing.
  QMenu* shown = menu.release();
  shown->setAttribute(Qt::WA_DeleteOnClose);
  shown->popup(mapToGlobal(at));
}

void NoteLine::contextMenuEvent(QContextMenuEvent* event) {
  // From the keyboard the menu opens under the change.
  const QPoint at = event->reason() == QContextMenuEvent::Mouse ? event->pos() : change_->geometry().bottomLeft();
  openContextMenu(at);
}

void NoteLine::keyPressEvent(QKeyEvent* event) {
  // Modifiers must match exactly, so Ctrl+Shift+F10 goes on to QWidget.
  const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
  if (menuKey || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
    openContextMenu(change_->geometry().bottomLeft());
    return;
  }
  QWidget::keyPressEvent(event);
}

void NoteLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // A font height of 20 gives a side of 18, centred on the change's line. The symbol ends at
  // lineLabelWidth, 8 short of the text, because the layout's left margin is 8 wider.
  const qreal side = change_->fontMetrics().height() * 0.9;
  const QRectF frame(0, change_->geometry().center().y() - side / 2, lineLabelWidth, side);
  const QRectF symbol(frame.right() - side, frame.top(), side, side);
  if (note_.refusal)
    ui::paintSymbol(painter, symbol, "minus.circle", ui::color(ui::ColorRole::secondary, palette()));
  else
    ui::paintSymbol(painter, symbol, "checkmark.circle.fill", ui::color(ui::ColorRole::green, palette()));
  if (hasFocus()) ui::paintFocusFrame(painter, this, rect());
}

}  // namespace quellmar::history_ui
