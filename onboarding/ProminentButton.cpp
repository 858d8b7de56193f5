/*
 * Both buttons take over Qt's drawing and size hints, keeping QPushButton's clicks, keys and
 * focus. Each size hint adds fixed padding to the measured text and also serves as the minimum,
 * which with the fixed size policy keeps layouts from squeezing or stretching the button. The
 * setters only store a value and ask for the refresh it needs; the colours are worked out anew at
 * each paint from the palette and the button's state.
 */
#include "onboarding/ProminentButton.h"

#include <QPainter>

#include <algorithm>

#include "onboarding/OnboardingLook.h"
#include "platform/ui/Colors.h"
#include "platform/ui/FocusFrame.h"
#include "platform/ui/RoundedShape.h"
#include "platform/ui/TextStyle.h"

namespace quellmar::onboarding {

namespace {

constexpr int sidePadding = 14;
constexpr int leastHeight = 28;
constexpr int verticalPadding = 6;
constexpr int focusMargin = 2;

}  // namespace

ProminentButton::ProminentButton(const QString& text, TitleOnAccent title, QWidget* parent)
    : QPushButton(text, parent), title_(title) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
}

void ProminentButton::setSubdued(std::optional<qreal> opacity) {
  subdued_ = opacity;
  // Only colours change, so a repaint is enough; the title's width below alters the size hint and
  // needs the layout told.
  update();
}

void ProminentButton::setTitleWidth(std::optional<int> width) {
  titleWidth_ = width;
  updateGeometry();
}

QSize ProminentButton::sizeHint() const {
  const QFontMetrics metrics = fontMetrics();
  const int textWidth = titleWidth_.value_or(metrics.horizontalAdvance(text()));
  // A title 60 wide gives 60 + 28 = 88. A font 14 high needs 26 and is raised to 28, while one 20
  // high gives 32.
  return {textWidth + 2 * sidePadding, std::max(leastHeight, metrics.height() + 2 * verticalPadding)};
}

QSize ProminentButton::minimumSizeHint() const { return sizeHint(); }

void ProminentButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& colours = palette();
  // The accent is read from the active group, so the button keeps its colour while its window is
  // inactive.
  QColor fill = subdued_ ? ink(colours, *subdued_) : colours.color(QPalette::Active, QPalette::Highlight);
  if (isDown()) fill = fill.darker(118);
  ui::paintRoundedShape(painter, rect(), cornerRadius, fill);
  QColor titleColour;
  // Disabled is tested first and so overrides both the subdued and the accent title colour; the
  // fill does not change.
  if (!isEnabled())
    titleColour = colours.color(QPalette::Disabled, QPalette::ButtonText);
  else if (subdued_)
    titleColour = ui::color(ui::ColorRole::primary, colours);
  else
    titleColour = title_ == TitleOnAccent::white ? QColor(Qt::white) : QColor(Qt::black);
  painter.setPen(titleColour);
  painter.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
  if (hasFocus()) ui::paintFocusFrame(painter, this, rect());
}

PlainButton::PlainButton(const QString& text, Underline underline, QWidget* parent)
    : QPushButton(text, parent), underline_(underline) {
  setFlat(true);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PlainButton::sizeHint() const {
  const QFontMetrics metrics = fontMetrics();
  // The margin on every side leaves space between the text and the focus frame: a text of 40 by 16
  // gives 44 by 20. paintEvent takes the same margin off again.
  return QSize(metrics.horizontalAdvance(text()), metrics.height()) + QSize(2 * focusMargin, 2 * focusMargin);
}

QSize PlainButton::minimumSizeHint() const { return sizeHint(); }

void PlainButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QFont shown = font();
  shown.setUnderline(underline_ == Underline::yes);
  painter.setFont(shown);
  QColor colour = ui::color(ui::ColorRole::secondary, palette());
  // With no fill to darken, a press shows as the stronger text colour.
  if (isDown()) colour = ui::color(ui::ColorRole::primary, palette());
  painter.setPen(colour);
  painter.drawText(rect().adjusted(focusMargin, focusMargin, -focusMargin, -focusMargin),
                   Qt::AlignCenter | Qt::TextShowMnemonic, text());
  if (hasFocus()) ui::paintFocusFrame(painter, this, rect());
}

}  // namespace quellmar::onboarding
