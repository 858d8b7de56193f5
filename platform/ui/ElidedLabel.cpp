/*
 * Measures its text as a single line and draws a version cut to the current width. The cut text is
 * not stored: painting, isElided and the tool tip each work it out from the font, the width and
 * the mode, and the tool tip is refreshed after a change of text, size or font.
 */
#include "platform/ui/ElidedLabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace quellmar::ui {

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget* parent) : ElidedLabel(QString(), mode, parent) {}

ElidedLabel::ElidedLabel(const QString& text, Qt::TextElideMode mode, QWidget* parent)
    : QLabel(parent), mode_(mode) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setText(text);
}

// Hides QLabel's non-virtual setText, so call it on the ElidedLabel type: through a QLabel pointer
// the text would change without the tool tip.
void ElidedLabel::setText(const QString& text) {
  QLabel::setText(text);
  updateToolTip();
}

bool ElidedLabel::isElided() const { return shownText() != oneLine(); }

QSize ElidedLabel::sizeHint() const {
  const QMargins margins = contentsMargins();
  // Rounded up: a width rounded to the nearest pixel may fall short and cut.
  const int width = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(oneLine())));
  return QSize(width, fontMetrics().height()) +
         QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize ElidedLabel::minimumSizeHint() const {
  // Any width will do: the text is cut to fit.
  return {fontMetrics().horizontalAdvance(QStringLiteral("…")), sizeHint().height()};
}

QString ElidedLabel::oneLine() const {
  // A line break would hide everything after it.
  QString line = text();
  // Each break becomes one space, so a "\r\n" pair turns into two.
  for (const char16_t lineBreak : {u'\n', u'\r', u'\u0085', u'\u2028', u'\u2029'}) line.replace(QChar(lineBreak), u' ');
  return line;
}

QString ElidedLabel::shownText() const { return fontMetrics().elidedText(oneLine(), mode_, contentsRect().width()); }

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // visualAlignment swaps left and right alignment in right-to-left layouts.
  style()->drawItemText(&painter, contentsRect(), static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())),
                        palette(), isEnabled(), shownText(), foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  updateToolTip();
}

void ElidedLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  // A new font changes the text's width without necessarily resizing the label.
  if (event->type() == QEvent::FontChange) updateToolTip();
}

void ElidedLabel::updateToolTip() { setToolTip(isElided() ? text() : QString()); }

}  // namespace quellmar::ui
