/*
 * Shows a strip while Accessibility is not allowed or the built-in model is not available, and
 * hides itself otherwise. setupBannerMessage() picks the message from those two states; refresh()
 * stores it and passes it to the strip, the text and the symbol. A change of appearance or of
 * either observed value ends in refresh(), which reads the current state again, so the order in
 * which changes arrive does not matter. An accessibility factory presents the strip as a named
 * group with one button.
 */
#include "settings/SetupBanner.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/PermissionsModel.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Divider.h"
#include "platform/ui/QtString.h"
#include "platform/ui/SafeText.h"
#include "platform/ui/Symbol.h"
#include "platform/ui/TextStyle.h"
#include "settings/SettingsSurface.h"

namespace quellmar::settings {

namespace {

constexpr std::u16string_view accessibilityWarning =
    u"Quellmar cannot read or write text until you allow Accessibility. Nothing on this page has any effect until then.";

// The strip's tinted background: orange for a warning, grey otherwise.
class Strip final : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;
  // A plain field: setting it repaints nothing, so refresh() calls update() on the strip
  // afterwards.
  bool isWarning = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QColor fill = ui::color(isWarning ? ui::ColorRole::orange : ui::ColorRole::secondary, palette());
    fill.setAlphaF(isWarning ? 0.12f : 0.08f);
    painter.fillRect(rect(), fill);
  }
};

// The strip is one element to assistive technologies: its text is its
// name, its button the one thing inside it (the symbol is decoration).
class AccessibleStrip final : public QAccessibleWidget {
 public:
  AccessibleStrip(QWidget* strip, QLabel* text, QPushButton* button)
      : QAccessibleWidget(strip, QAccessible::Grouping), text_(text), button_(button) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name) return text_->text();
    return QAccessibleWidget::text(kind);
  }
  // The count, child() and indexOfChild() have to agree: index 0 is the button, and the two labels
  // are not reported as children.
  int childCount() const override { return 1; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 ? QAccessible::queryAccessibleInterface(button_) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child && child->object() == button_ ? 0 : -1;
  }

 private:
  QLabel* text_;
  QPushButton* button_;
};

QAccessibleInterface* stripInterface(const QString& className, QObject* object) {
  // Null leaves the object to the other factories. The class name matches only because Strip has
  // its own Q_OBJECT.
  if (className != QLatin1String(Strip::staticMetaObject.className())) return nullptr;
  auto* strip = static_cast<Strip*>(object);
  // The text is found by name because the symbol is a QLabel in the strip as well; the name must
  // stay the one the constructor sets.
  return new AccessibleStrip(strip, strip->findChild<QLabel*>(QStringLiteral("bannerText")),
                             strip->findChild<QPushButton*>());
}

}  // namespace

std::optional<SetupBannerMessage> setupBannerMessage(bool isAccessibilityTrusted,
                                                     const platform::SystemLanguageModel::Availability& availability,
                                                     std::u16string_view availabilityText) {
  // Accessibility comes first: when both are missing, only the warning shows, and the model's
  // message follows once access is allowed.
  if (!isAccessibilityTrusted) return SetupBannerMessage{std::u16string(accessibilityWarning), true};
  if (!availability.isAvailable())
    return SetupBannerMessage{u"Quellmar's built-in corrector is not ready. " + std::u16string(availabilityText), false};
  return std::nullopt;
}

SetupBanner::SetupBanner(const PermissionsModel& permissions, std::function<void()> onSetUp, QWidget* parent)
    : QWidget(parent), permissions_(permissions), strip_(new Strip(this)), symbol_(new QLabel(strip_)),
      text_(new QLabel(strip_)), setUp_(new QPushButton(QStringLiteral("Set Up…"), strip_)) {
  // The factory serves the whole process, while each settings page has a banner of its own; the
  // static runs the installation just once.
  static const bool installed = [] {
    QAccessible::installFactory(stripInterface);
    return true;
  }();
  (void)installed;
  setFixedWidth(SettingsSurface::pageWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(strip_);
  column->addWidget(new ui::Divider(this));

  auto* row = new QHBoxLayout(strip_);
  row->setContentsMargins(16, 10, 16, 10);
  row->setSpacing(10);
  text_->setObjectName(QStringLiteral("bannerText"));
  text_->setWordWrap(true);
  text_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  ui::setTextStyle(text_, ui::TextStyle::callout);
  // All three items hang from the top, so that when the text wraps, the symbol and button stay by
  // its first line. The margins set in alignToButton() count from that edge.
  row->addWidget(symbol_, 0, Qt::AlignTop);
  row->addWidget(text_, 1, Qt::AlignTop);
  row->addSpacing(8);
  row->addWidget(setUp_, 0, Qt::AlignTop);
  connect(setUp_, &QPushButton::clicked, this, [onSetUp = std::move(onSetUp)] {
    // An empty callback is accepted; the button then does nothing.
    if (onSetUp) onSetUp();
  });

  ui::followAppearance(this, [this] { refresh(); });
  ui::holdSubscription(this, permissions_.isAccessibilityTrusted().observe([this](const bool&) { refresh(); }));
  ui::holdSubscription(this, permissions_.modelAvailability().observe(
                             [this](const platform::SystemLanguageModel::Availability&) { refresh(); }));
}

void SetupBanner::refresh() {
  message_ = setupBannerMessage(permissions_.isAccessibilityTrusted().get(), permissions_.modelAvailability().get(),
                                permissions_.modelAvailabilityText());
  // Hiding the banner gives its room back to the page's layout, and the settings window then
  // refits its height.
  setVisible(message_.has_value());
  // alignToButton() reads message_ without checking it, so it may run only past this point.
  if (!message_) return;
  auto* strip = static_cast<Strip*>(strip_);
  strip->isWarning = message_->isWarning;
  ui::setPlainText(text_, ui::toQString(message_->text));
  alignToButton();
  strip->update();
}

// The symbol and the first line of text stand level with the button's
// title, as a shared first baseline would put them.
void SetupBanner::alignToButton() {
  const QFontMetrics metrics(text_->font());
  const int line = metrics.height();
  // Half the height the button has over one line of text. With a button 32 high and a line of 18,
  // the text starts (32 - 18) / 2 = 7 down; a line taller than the button gives 0 instead of a
  // negative margin.
  const int offset = std::max(0, (setUp_->sizeHint().height() - line) / 2);
  text_->setContentsMargins(0, offset, 0, 0);
  const QColor tint =
      message_->isWarning ? ui::color(ui::ColorRole::orange, palette()) : ui::color(ui::ColorRole::secondary, palette());
  const qreal side = metrics.ascent();
  symbol_->setPixmap(ui::symbolPixmap(message_->isWarning ? "exclamationmark.triangle.fill" : "info.circle.fill", tint,
                                      {side, side}, devicePixelRatioF()));
  // Centres the symbol on the first line: with an offset of 7, a line of 18 and a side of 14, it
  // starts at 7 + (18 - 14) / 2 = 9, so its middle is at 16, half of the button's 32.
  symbol_->setContentsMargins(0, offset + (line - static_cast<int>(side)) / 2, 0, 0);
}

}  // namespace quellmar::settings

#include "SetupBanner.moc"
