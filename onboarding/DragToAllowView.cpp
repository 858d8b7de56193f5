/*
 * Builds and paints a frameless, always-on-top tool window: a round back button beside a wrapped
 * text label, on a dark rounded shape. The text comes in through setStep, and heightForWidth
 * measures the label with it, so the text has to be set before the height is asked. The
 * accessibility symbol is no widget: paintEvent draws it into the strip that the label's left
 * margin keeps free, and both take its size from symbolSide(12).
 */
#include "onboarding/DragToAllowView.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "onboarding/OnboardingLook.h"
#include "platform/bundle/AppDisplayName.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/QtString.h"
#include "platform/ui/Symbol.h"
#include "platform/ui/TextStyle.h"

namespace quellmar::onboarding {

namespace {

constexpr int padding = 14;
constexpr int spacing = 12;
constexpr int backSide = 26;
constexpr qreal cornerRadius = 14;
constexpr int symbolGap = 6;

QColor panelColour() { return QColor::fromRgbF(0.11f, 0.105f, 0.11f); }

// The round back button: a chevron on a faint circle.
class BackButton final : public QPushButton {
 public:
  explicit BackButton(QWidget* parent) : QPushButton(parent) {
    setFixedSize(backSide, backSide);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  // Draws the button whole without calling the base class, so a press shows only in the stronger
  // fill chosen by isDown().
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(white(isDown() ? 0.2 : 0.1));
    painter.drawEllipse(QRectF(rect()));
    const qreal side = symbolSide(12);
    ui::paintSymbol(painter, QRectF(QPointF(width() - side, height() - side) / 2, QSizeF(side, side)),
                    "chevron.left", palette().color(QPalette::WindowText));
  }
};

int symbolWidth() { return qRound(symbolSide(12)) + symbolGap; }

}  // namespace

DragToAllowView::DragToAllowView(std::function<void()> onReturn)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      back_(new BackButton(this)),
      step_(new QLabel(this)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setWindowTitle(ui::toQString(platform::appDisplayName()));
  useDarkLook(this);
  const QString back = QStringLiteral("Back to ") + ui::toQString(platform::appDisplayName());
  back_->setToolTip(back);
  back_->setAccessibleName(back);
  // `onReturn` is called without a test, so it must hold a function: an empty std::function would
  // throw.
  connect(back_, &QPushButton::clicked, this, [onReturn = std::move(onReturn)] { onReturn(); });

  step_->setTextFormat(Qt::PlainText);
  step_->setWordWrap(true);
  ui::followAppearance(step_, [this] {
    step_->setFont(ui::systemFont(12, QFont::Medium));
    step_->setContentsMargins(symbolWidth(), 0, 0, 0);
  });
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(padding, padding, padding, padding);
  row->setSpacing(spacing);
  row->addWidget(back_, 0, Qt::AlignVCenter);
  row->addWidget(step_, 1, Qt::AlignVCenter);
}

void DragToAllowView::setStep(const QString& step) {
  step_->setText(step);
  step_->setAccessibleName(step);
}

QString DragToAllowView::step() const { return step_->text(); }

// At a width of 300 the label gets 300 - 28 - 26 - 12 = 234. A label 16 high gives 28 + 26 = 54,
// since the button sets the least height; one 48 high gives 76.
int DragToAllowView::heightForWidth(int width) const {
  const int labelWidth = width - 2 * padding - backSide - spacing;
  return 2 * padding + std::max(backSide, step_->heightForWidth(labelWidth));
}

void DragToAllowView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintRoundedShape(painter, rect(), cornerRadius, panelColour(), white(0.12));
  const qreal side = symbolSide(12);
  // Centres the symbol on the first line of text, not on the whole label: with a font height of 16
  // and a side of 12 it sits 2 below the label's top.
  const QRectF mark(step_->x(), step_->y() + (QFontMetricsF(step_->font()).height() - side) / 2, side, side);
  ui::paintSymbol(painter, mark, "accessibility", palette().color(QPalette::WindowText));
}

}  // namespace quellmar::onboarding
