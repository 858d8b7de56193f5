/*
 * Creates the footer's widgets once; show() then rewrites their texts, enabled state and
 * visibility for the page. Both show() and setCompact() lead to layOut(), which sets the margins
 * and the message line's height from compact_ and from which widgets are hidden. paintEvent()
 * reads the main button's state, size and position and draws the glow from a cached pixmap.
 */
#include "onboarding/OnboardingFooter.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmapCache>
#include <QVBoxLayout>

#include "onboarding/OnboardingDots.h"
#include "onboarding/OnboardingLook.h"
#include "onboarding/ProminentButton.h"
#include "onboarding/Shadow.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/QtString.h"
#include "platform/ui/RoundedShape.h"
#include "platform/ui/TextStyle.h"

namespace quellmar::onboarding {

namespace {

constexpr int mainTitleWidth = 150;
constexpr int messageAreaHeight = 34;
// In a window shorter than its own height.
constexpr int compactSpacing = 6;
constexpr int compactBottom = 10;
constexpr qreal glowRadius = 9;
constexpr qreal glowOpacity = 0.22;
constexpr qreal blockedOpacity = 0.13;

}  // namespace

OnboardingFooter::OnboardingFooter(QWidget* parent)
    : QWidget(parent),
      main_(new ProminentButton(QString(), ProminentButton::TitleOnAccent::white, this)),
      message_(new QLabel(this)),
      later_(new PlainButton(QStringLiteral("Set up later"), PlainButton::Underline::yes, this)),
      dots_(new OnboardingDots(OnboardingPage::welcome, this)),
      back_(new PlainButton(QStringLiteral("Back"), PlainButton::Underline::no, this)) {
  main_->setTitleWidth(mainTitleWidth);
  message_->setTextFormat(Qt::PlainText);
  message_->setWordWrap(true);
  message_->setAlignment(Qt::AlignCenter);
  ui::setTextStyle(message_, ui::TextStyle::subheadline, ui::ColorRole::secondary);
  ui::setTextStyle(later_, ui::TextStyle::subheadline);
  ui::setTextStyle(back_, ui::TextStyle::subheadline);

  column_ = new QVBoxLayout(this);
  column_->addWidget(main_, 0, Qt::AlignHCenter);
  messageArea_ = new QWidget(this);
  auto* messages = new QVBoxLayout(messageArea_);
  messages->setContentsMargins(0, 0, 0, 0);
  messages->setSpacing(6);
  messages->addWidget(message_);
  messages->addWidget(later_, 0, Qt::AlignHCenter);
  messages->addStretch(1);
  column_->addWidget(messageArea_);
  // The dots centred, "Back" over them at the leading edge.
  auto* steps = new QGridLayout;
  steps->addWidget(dots_, 0, 0, Qt::AlignCenter);
  steps->addWidget(back_, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
  column_->addLayout(steps);
  layOut();
}

void OnboardingFooter::setCompact(bool compact) {
  // The view calls this on every resize, so an unchanged state returns before any layout work.
  if (compact == compact_) return;
  compact_ = compact;
  layOut();
}

void OnboardingFooter::layOut() {
  column_->setContentsMargins(24, 4, 24, compact_ ? compactBottom : 20);
  column_->setSpacing(compact_ ? compactSpacing : 12);
  // The line keeps its height, so that the button stays put as a message
  // comes and goes; when compact, it takes room only while it holds something.
  const bool holds = !message_->isHidden() || !later_->isHidden();
  // isHidden() is a widget's own flag; isVisible() would also be false inside a hidden
  // messageArea_, which could then never come back. Compact with neither widget gives height 0,
  // anything else 34.
  messageArea_->setFixedHeight(!compact_ || holds ? messageAreaHeight : 0);
  // Hidden as well as flattened, because a box layout still puts spacing beside a visible item of
  // height 0.
  messageArea_->setVisible(!compact_ || holds);
}

void OnboardingFooter::show(OnboardingPage page, const std::optional<QString>& message, bool offersSetUpLater) {
  main_->setText(ui::toQString(buttonTitle(page)));
  main_->setEnabled(!message);
  main_->setSubdued(message ? std::optional(blockedOpacity) : std::nullopt);
  message_->setText(message.value_or(QString()));
  message_->setVisible(message.has_value());
  later_->setVisible(offersSetUpLater);
  back_->setVisible(previous(page).has_value());
  dots_->setCurrent(page);
  // Comes after the setVisible() calls, whose result it reads.
  layOut();
  // The glow lies around the button, in the footer's own area, so the footer itself must repaint
  // when the button is enabled or disabled.
  update();
}

void OnboardingFooter::paintEvent(QPaintEvent*) {
  if (!main_->isEnabled()) return;
  const qreal ratio = devicePixelRatioF();
  const QColor colour = faded(palette().color(QPalette::Highlight), glowOpacity);
  // The dots' animation repaints the footer: the glow is blurred once.
  const QString key = QStringLiteral("onboarding-button-glow:%1x%2@%3:%4")
                          .arg(main_->width())
                          .arg(main_->height())
                          .arg(ratio)
                          .arg(colour.name(QColor::HexArgb));
  // The key holds the inputs that can vary: button size, pixel ratio and colour. A new accent or
  // screen scale thus gets its own entry.
  QPixmap glow;
  if (!QPixmapCache::find(key, &glow)) {
    // Sized in device pixels: a 180 by 32 button at ratio 2 gets a 360 by 64 image.
    QImage shape(main_->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    shape.setDevicePixelRatio(ratio);
    shape.fill(Qt::transparent);
    {
      // The inner scope ends this painter before the image is read.
      QPainter shapePainter(&shape);
      ui::paintRoundedShape(shapePainter, QRectF(QPointF(0, 0), QSizeF(main_->size())),
                            ProminentButton::cornerRadius, Qt::black);
    }
    glow = QPixmap::fromImage(shadowOf(shape, glowRadius, colour));
    QPixmapCache::insert(key, glow);
  }
  QPainter painter(this);
  // Starts 9 up and left of the button: one at x 100 has its glow from x 91. Children paint after
  // their parent, so the button covers the middle.
  painter.drawPixmap(QPointF(main_->geometry().topLeft()) - QPointF(glowRadius, glowRadius), glow);
}

}  // namespace quellmar::onboarding
