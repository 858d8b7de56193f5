/*
 * Shows two texts in one rounded box, the first struck through above the second, each laid out by
 * shownLines. heightForWidth and paintEvent call shownLines with the same fonts and text width, so
 * the height asked of the layout matches the lines drawn; a change to one must be made in the
 * other. No lines are cached: both texts are laid out again for each measurement and each paint.
 */
#include "onboarding/EntryBox.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include "onboarding/OnboardingLook.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Colors.h"
#include "platform/ui/RoundedShape.h"
#include "platform/ui/TextStyle.h"

namespace quellmar::onboarding {

namespace {

constexpr int padding = 8;
constexpr int lineGap = 3;
constexpr qreal cornerRadius = 6;
// Wide enough for a few words before the window gives its width.
constexpr int leastWidth = 120;

}  // namespace

EntryBox::EntryBox(const QString& before, const QString& after, QWidget* parent)
    : SummaryElement(QAccessible::StaticText, parent), before_(before), after_(after) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  ui::followAppearance(this, [this] {
    setFont(ui::font(ui::TextStyle::callout));
    // A new font changes the line height, so the layout has to ask for the size again.
    updateGeometry();
  });
  setAccessibleName(after);
  setAccessibleDescription(before);
}

QStringList EntryBox::shownLines(const QString& text, const QFont& font, qreal width) {
  QString laidOut = text;
  // QTextLayout breaks lines at a line separator but not at '\n'. The swap keeps the length, so
  // positions still fit the text.
  laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(laidOut, font);
  QTextOption option;
  // Breaks inside a word that is wider than the box, instead of letting it run out.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  QStringList lines;
  int lastStart = 0;
  while (lines.size() < maximumLines) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    lastStart = line.textStart();
    lines.push_back(laidOut.mid(line.textStart(), line.textLength()).trimmed());
  }
  // Asking for one line more, before endLayout, tells whether text is left over.
  const bool goesOn = layout.createLine().isValid();
  layout.endLayout();
  if (!goesOn) return lines;
  // The last line shown runs on to its paragraph's end, cut with "…"; a
  // paragraph after it shows as a "…" of its own.
  const QFontMetricsF metrics(font);
  const QString rest = laidOut.mid(lastStart);
  const qsizetype paragraphEnd = rest.indexOf(QChar::LineSeparator);
  // Without a separator paragraphEnd is -1, and left(-1) yields the whole rest.
  const QString paragraph = rest.left(paragraphEnd).trimmed();
  QString shown = metrics.elidedText(paragraph, Qt::ElideRight, width);
  // For "a\nb\nc" the second line is "b", which fits uncut though "c" follows; the added "…" makes
  // it "b…".
  if (paragraphEnd >= 0 && !shown.endsWith(QChar(0x2026)))
    shown = metrics.elidedText(paragraph + QChar(0x2026), Qt::ElideRight, width);
  lines.back() = shown;
  return lines;
}

QFont EntryBox::beforeFont() const {
  QFont struck = font();
  struck.setStrikeOut(true);
  return struck;
}

// Two lines before and one after, at a line spacing of 15, need 16 + 3 + 45 = 64. Rounding up
// keeps a fraction from being lost.
int EntryBox::heightForWidth(int width) const {
  const qreal textWidth = width - 2 * padding;
  const qreal lineHeight = QFontMetricsF(font()).lineSpacing();
  const auto lines = shownLines(before_, beforeFont(), textWidth).size() + shownLines(after_, font(), textWidth).size();
  return qCeil(2 * padding + lineGap + static_cast<qreal>(lines) * lineHeight);
}

QSize EntryBox::sizeHint() const { return {leastWidth, heightForWidth(leastWidth)}; }

QSize EntryBox::minimumSizeHint() const { return {leastWidth, heightForWidth(leastWidth)}; }

void EntryBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  ui::paintRoundedShape(painter, rect(), cornerRadius, ink(palette(), 0.05));
  const qreal textWidth = width() - 2 * padding;
  const qreal lineHeight = QFontMetricsF(font()).lineSpacing();
  qreal y = padding;
  const auto draw = [&](const QString& text, const QFont& shown, const QColor& colour) {
    painter.setFont(shown);
    painter.setPen(colour);
    for (const QString& line : shownLines(text, shown, textWidth)) {
      painter.drawText(QRectF(padding, y, textWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
      y += lineHeight;
    }
  };
  draw(before_, beforeFont(), ui::color(ui::ColorRole::secondary, palette()));
  y += lineGap;
  draw(after_, font(), ui::color(ui::ColorRole::primary, palette()));
}

}  // namespace quellmar::onboarding
