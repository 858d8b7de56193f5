/*
 * Shows short messages in a small panel near an anchor rectangle, either for a limited time or
 * with a Cancel button until they are withdrawn. MessagePanel decides the text, the place and the
 * lifetime, MessageView draws the content, and a MessageStage does the actual showing and hiding.
 * Whether a cancel callback is set drives the rest: it selects the stage, the input flags and the
 * height, so it is set before the panel is placed. The public calls that show or hide the panel
 * belong on the main thread.
 */
#include "app/ui/MessagePanel.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/concurrency/Cancelled.h"
#include "platform/concurrency/MainThread.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Colors.h"
#include "platform/ui/SafeText.h"
#include "platform/ui/QtString.h"
#include "platform/ui/TextStyle.h"

namespace quellmar {

namespace {

// A tool tip window: override-redirect on X11, so the window manager
// neither focuses it nor keeps it to one desktop.
constexpr Qt::WindowFlags panelFlags =
    Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;

}  // namespace

MessageView::MessageView() : label_(new QLabel(this)), button_(new QPushButton(QStringLiteral("Cancel"), this)) {
  setWindowFlags(panelFlags | Qt::WindowTransparentForInput);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  label_->setWordWrap(true);
  label_->setAlignment(Qt::AlignLeading | Qt::AlignTop);
  label_->setFixedWidth(textWidth);
  ui::setTextStyle(label_, ui::TextStyle::callout, ui::ColorRole::primary);
  button_->setFocusPolicy(Qt::NoFocus);
  button_->hide();
  QObject::connect(button_, &QPushButton::clicked, this, [this] {
    if (onCancel_) onCancel_();
  });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
  layout->addWidget(label_);
  layout->addWidget(button_, 0, Qt::AlignTrailing);
  ui::followAppearance(this, [this] { update(); });
}

void MessageView::setText(const std::u16string& text) {
  text_ = text;
  ui::setPlainText(label_, ui::toQString(text));
  updateGeometry();
}

// An empty function takes the button away. Replacing one callback with another leaves the window
// flags alone, since only a change between having one and having none matters to them.
void MessageView::setCancel(std::function<void()> onCancel) {
  const bool had = hasCancel();
  onCancel_ = std::move(onCancel);
  if (had != hasCancel()) {
    // Clicks pass through a panel that only tells; one with a button takes them.
    const bool shown = isVisible();
    setWindowFlags(hasCancel() ? panelFlags : panelFlags | Qt::WindowTransparentForInput);
    setAttribute(Qt::WA_TransparentForMouseEvents, !hasCancel());
    // Qt hides a visible window when its flags change, so it has to be shown again.
    if (shown) show();
  }
  button_->setVisible(hasCancel());
  updateGeometry();
}

bool MessageView::hasCancel() const { return static_cast<bool>(onCancel_); }

// Computed by hand because the wrapped label's height depends on its width. The button's height
// and the layout's spacing count only while there is a callback, which matches the button's
// visibility.
QSize MessageView::sizeHint() const {
  const int buttonHeight = hasCancel() ? button_->sizeHint().height() + layout()->spacing() : 0;
  return {textWidth + 2 * horizontalPadding, label_->heightForWidth(textWidth) + buttonHeight + 2 * verticalPadding};
}

void MessageView::setTranslucent(bool translucent) {
  translucent_ = translucent;
  setAttribute(Qt::WA_TranslucentBackground, translucent);
  // With a translucent background the corners are simply left unpainted, so a mask from an earlier
  // opaque size must not clip the window.
  if (translucent) clearMask();
}

// An opaque window cannot leave its corners see-through, so it is cut to the rounded shape again
// at each new size.
void MessageView::resizeEvent(QResizeEvent*) {
  if (translucent_) return;
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
  setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void MessageView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor fill = palette().color(QPalette::Window);
  if (translucent_) fill.setAlphaF(0.94);
  // The half-pixel inset centres the one-pixel border on whole pixels: at a width of 100 it runs
  // from 0.5 to 99.5 and is not cut off at the edge.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(ui::color(ui::ColorRole::separator), 1));
  painter.setBrush(fill);
  painter.drawRoundedRect(box, cornerRadius, cornerRadius);
}

// The plain stage must exist, as it is the starting stage and the fallback. A waiting dismissal
// holds life_ weakly, so it can tell whether the panel still exists.
MessagePanel::MessagePanel(asio::any_io_executor main, platform::Clock& clock, MessageStages stages)
    : main_(std::move(main)), clock_(clock), panel_(std::make_unique<MessageView>()), stages_(std::move(stages)),
      stage_(stages_.plain.get()), life_(std::make_shared<MessagePanel*>(this)) {}

MessagePanel::~MessagePanel() {
  if (dismissal_) dismissal_->cancel();
  stage_->hide(*panel_);
}

// Without a stage of its own, a message with a button goes to the plain stage, which may not take
// clicks; canOfferCancel() tells callers beforehand.
MessageStage& MessagePanel::stageFor(bool withCancel) const {
  return withCancel && stages_.withCancel ? *stages_.withCancel : *stages_.plain;
}

bool MessagePanel::canOfferCancel() const { return stageFor(true).takesClicks(); }

// An empty rectangle in the top right corner of the primary screen's free area; placement() then
// moves the panel left to fit. Without a screen it is a null rectangle.
QRect MessagePanel::fallbackAnchor() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  const QRect available = screen->availableGeometry();
  return {available.right(), available.top(), 0, 0};
}

// Centres the panel below the anchor: an anchor at x 100, 200 wide, puts a panel 300 wide at x 50.
// If its bottom would pass the end of the free area, it goes above the anchor instead. Without a
// known area nothing is adjusted.
QRect MessagePanel::placement(QSize size, QRect anchor, std::optional<QRect> available) {
  int x = anchor.x() + anchor.width() / 2 - size.width() / 2;
  int y = anchor.y() + anchor.height() + gap;
  if (available) {
    x = std::max(x, available->left() + margin);
    // When the panel is wider than the room, the right margin wins.
    x = std::min(x, available->left() + available->width() - size.width() - margin);
    if (y + size.height() > available->top() + available->height()) y = anchor.y() - gap - size.height();
  }
  return {QPoint(x, y), size};
}

void MessagePanel::show(const std::u16string& text, std::optional<QRect> anchor) {
  platform::assertMainThread();
  panel_->setCancel(nullptr);
  place(text, anchor);

  // Otherwise the previous message's timer would hide this one early.
  if (dismissal_) dismissal_->cancel();
  // Everything the coroutine needs is a parameter, because captures would live in the lambda
  // object, which is gone once show() returns. The clock is held by reference and must outlive the
  // wait.
  auto wait = [](std::weak_ptr<MessagePanel*> life, platform::Clock& clock) -> asio::awaitable<void> {
    try {
      co_await clock.sleepFor(duration);
    } catch (const platform::Cancelled&) {
      co_return;
    }
    if (const auto alive = life.lock()) (*alive)->stage_->hide(*(*alive)->panel_);
  };
  dismissal_ = platform::spawn(main_, wait(life_, clock_));
}

// No dismissal is started, so the panel stays until it is hidden or another message replaces it.
void MessagePanel::showCancel(const std::u16string& text, std::optional<QRect> anchor, std::function<void()> onCancel) {
  platform::assertMainThread();
  if (dismissal_) dismissal_->cancel();
  dismissal_.reset();
  panel_->setCancel(std::move(onCancel));
  place(text, anchor);
}

// A plain message that has since taken the panel's place stays up for its own time.
void MessagePanel::withdrawCancel() {
  platform::assertMainThread();
  if (panel_->hasCancel()) hide();
}

void MessagePanel::place(const std::u16string& text, std::optional<QRect> anchor) {
  MessageStage& stage = stageFor(panel_->hasCancel());
  // The old stage has to let go of the panel first, or it would go on showing it beside the new
  // one.
  if (&stage != stage_) stage_->hide(*panel_);
  stage_ = &stage;
  const QRect at = anchor.value_or(fallbackAnchor());
  panel_->setText(text);
  // Applies the style and fonts before measuring, so that the size fits what is drawn.
  panel_->ensurePolished();
  const QSize size = panel_->sizeHint();
  std::optional<QRect> available;
  for (const QScreen* screen : QGuiApplication::screens()) {
    // A rectangle without width and height intersects nothing in Qt, so the fallback anchor is
    // found by its corner. The first matching screen wins.
    if (screen->geometry().intersects(at) || screen->geometry().contains(at.topLeft())) {
      available = screen->availableGeometry();
      break;
    }
  }
  stage_->show(*panel_, placement(size, at, available));
}

void MessagePanel::hide() {
  platform::assertMainThread();
  if (dismissal_) dismissal_->cancel();
  dismissal_.reset();
  stage_->hide(*panel_);
  panel_->setCancel(nullptr);
}

// Asks the stage, since it decides how the panel is shown.
bool MessagePanel::isVisible() const { return stage_->isShown(*panel_); }
QWidget* MessagePanel::window() const { return panel_.get(); }

}  // namespace quellmar
