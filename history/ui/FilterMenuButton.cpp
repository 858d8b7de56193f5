/*
 * Paints a tool button entirely by hand, while the base class goes on handling clicks, keys and
 * the menu. setChoice stores what label returns, and painting takes both the text and its colour
 * from there. The width is fixed at construction, so a long choice is elided and cannot push the
 * neighbouring columns.
 */
#include "history/ui/FilterMenuButton.h"

#include <QPainter>

#include "platform/ui/Appearance.h"
#include "platform/ui/FocusFrame.h"
#include "platform/ui/Symbol.h"

namespace quellmar::history_ui {

namespace {

constexpr int labelSpacing = 3;
constexpr int focusMargin = 2;

}  // namespace

FilterMenuButton::FilterMenuButton(const QString& placeholder, int width, QWidget* parent)
    : QToolButton(parent), placeholder_(placeholder), width_(width) {
  setPopupMode(QToolButton::InstantPopup);
  setToolButtonStyle(Qt::ToolButtonTextOnly);
  setAutoRaise(true);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The base class keeps the placeholder as its text; a choice reaches only the painted label and
  // the description.
  setText(placeholder);
  setAccessibleName(placeholder);
  ui::followAppearance(this, [this] { setFont(ui::font(ui::TextStyle::caption)); });
}

void FilterMenuButton::setChoice(const std::optional<QString>& choice) {
  choice_ = choice;
  setAccessibleDescription(choice.value_or(QString()));
  // The size does not depend on the choice, so a repaint is enough.
  update();
}

QString FilterMenuButton::label() const { return choice_.value_or(placeholder_); }

QSize FilterMenuButton::sizeHint() const { return {width_, fontMetrics().height() + 2 * focusMargin}; }

QSize FilterMenuButton::minimumSizeHint() const { return sizeHint(); }

void FilterMenuButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QFontMetrics metrics = fontMetrics();
  const int chevron = qRound(metrics.height() * 0.75);
  const QRect area = rect().adjusted(focusMargin, focusMargin, -focusMargin, -focusMargin);
  // The chevron's room is taken off first. At a width of 165 and a font height of 16, the chevron
  // is 12 and the text gets 161 - 3 - 12 = 146.
  const QString text = metrics.elidedText(label(), Qt::ElideRight, area.width() - labelSpacing - chevron);
  const int textWidth = metrics.horizontalAdvance(text);
  QColor textColor = choice_ ? ui::color(ui::ColorRole::accent, palette()) : ui::color(ui::ColorRole::secondary, palette());
  // Disabled wins over the colour of a choice.
  if (!isEnabled()) textColor = ui::color(ui::ColorRole::tertiary, palette());
  painter.setPen(textColor);
  painter.drawText(QRect(area.left(), area.top(), textWidth, area.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
  // An integer rectangle of height 15 starting at 2 reports its centre as 9; the added half gives
  // the true middle, 9.5.
  const QRectF symbol(area.left() + textWidth + labelSpacing, area.center().y() - chevron / 2.0 + 0.5, chevron, chevron);
  ui::paintSymbol(painter, symbol, "chevron.up.chevron.down", ui::color(ui::ColorRole::tertiary, palette()));
  // The frame hugs text and chevron, not the full width: a text of 40 with a chevron of 12 gives
  // 40 + 3 + 12 + 4 + 1 = 60.
  if (hasFocus())
    ui::paintFocusFrame(painter, this, QRect(0, 0, qMin(width(), textWidth + labelSpacing + chevron + 2 * focusMargin + 1), height()));
}

}  // namespace quellmar::history_ui
