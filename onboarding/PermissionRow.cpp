/*
 * One call, setState, drives the whole row: it keeps the state, fills the labels and the button,
 * and sizes the spacers that hold room for the painted marks. The layout then places those
 * spacers, and paintEvent reads their geometry together with the kept state to draw the symbol,
 * check mark or spinner. The spinner's animation only supplies a running fraction and asks for
 * repaints of the mark's area. Spacer sizes and painted marks must therefore agree on which mark
 * is shown.
 */
#include "onboarding/PermissionRow.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QSpacerItem>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

#include "onboarding/OnboardingLook.h"
#include "onboarding/ProminentButton.h"
#include "onboarding/WarningNote.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Colors.h"
#include "platform/ui/RoundedShape.h"
#include "platform/ui/Symbol.h"
#include "platform/ui/TextStyle.h"

namespace quellmar::onboarding {

namespace {

constexpr int iconSide = 28;
// Box layouts leave no spacing beside a spacer, so the marks' spacers
// include the gap to what follows them.
constexpr int iconGap = 12;
constexpr int accessoryGap = 8;
constexpr qreal iconCornerRadius = 7;
constexpr int spinnerSide = 16;
constexpr int spinnerSpokes = 12;
constexpr int spinnerMilliseconds = 1000;

int checkmarkSide() { return qRound(QFontMetricsF(ui::font(ui::TextStyle::title3)).height()); }

QLabel* wrappingLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

}  // namespace

PermissionRow::PermissionRow(QWidget* parent)
    : SummaryElement(QAccessible::Grouping, parent),
      icon_(new QSpacerItem(iconSide + iconGap, iconSide, QSizePolicy::Fixed, QSizePolicy::Fixed)),
      title_(wrappingLabel(this)),
      rationale_(wrappingLabel(this)),
      noteGap_(new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed)),
      note_(new WarningNote(this)),
      accessory_(new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed)),
      button_(new ProminentButton(QString(), ProminentButton::TitleOnAccent::black, this)),
      spin_(new QVariantAnimation(this)) {
  ui::setTextStyle(title_, ui::TextStyle::headline);
  ui::setTextStyle(rationale_, ui::TextStyle::subheadline, ui::ColorRole::secondary);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 12, 14, 12);
  row->setSpacing(12);
  row->addItem(icon_);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(title_);
  texts->addWidget(rationale_);
  texts->addItem(noteGap_);
  texts->addWidget(note_);
  texts->addStretch(1);
  row->addLayout(texts, 1);
  row->addSpacing(8);
  auto* accessory = new QHBoxLayout;
  accessory->setSpacing(0);
  accessory->addItem(accessory_);
  accessory->addWidget(button_, 0, Qt::AlignTop);
  row->addLayout(accessory);

  // The callback is looked up at each click, so it may be set or replaced after construction; an
  // empty one makes the click do nothing.
  connect(button_, &QPushButton::clicked, this, [this] {
    if (onAction) onAction();
  });
  spin_->setStartValue(0.0);
  spin_->setEndValue(1.0);
  spin_->setDuration(spinnerMilliseconds);
  // A loop count of -1 keeps the animation turning until setState stops it.
  spin_->setLoopCount(-1);
  connect(spin_, &QVariantAnimation::valueChanged, this, [this] { update(accessoryRect().toAlignedRect()); });
  // Comes last because setState uses the spacers, the animation and the installed layout. It
  // leaves a new row without note, button or mark.
  setState({});
}

bool PermissionRow::isSpinning() const { return spin_->state() == QAbstractAnimation::Running; }

void PermissionRow::setState(const PermissionRowState& state) {
  state_ = state;
  title_->setText(state.title);
  rationale_->setText(state.rationale);
  note_->setVisible(state.note.has_value());
  note_->setText(state.note.value_or(QString()));
  // With the spacing before it, 4 above the note.
  noteGap_->changeSize(0, state.note ? 2 : 0, QSizePolicy::Fixed, QSizePolicy::Fixed);

  // A satisfied row hides its button even when the state still carries an action title, so callers
  // need not clear it.
  const bool hasButton = !state.isSatisfied && state.actionTitle;
  button_->setVisible(hasButton);
  button_->setText(state.actionTitle.value_or(QString()));
  button_->setSubdued(state.isWaiting ? std::optional(0.12) : std::nullopt);
  // Satisfied wins over waiting here, in the animation below and in paintEvent; the three must
  // keep the same order or the mark would not fit its space.
  markSide_ = state.isSatisfied ? checkmarkSide() : (state.isWaiting ? spinnerSide : 0);
  const int gap = markSide_ > 0 && hasButton ? accessoryGap : 0;
  // A waiting row with a button reserves 16 + 8 = 24 across and 16 down; without the button it is
  // 16 by 16, and with no mark the spacer shrinks to nothing.
  accessory_->changeSize(markSide_ + gap, markSide_, QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Starting an animation that already runs does nothing, so repeated states while waiting don't
  // make the spinner jump back to its first spoke.
  if (state.isWaiting && !state.isSatisfied)
    spin_->start();
  else
    spin_->stop();

  // Waiting is not spoken separately: a waiting row still reads as not granted or not ready.
  const QString satisfied = state.isPermission ? QStringLiteral("Granted") : QStringLiteral("Ready");
  const QString unsatisfied = state.isPermission ? QStringLiteral("Not granted") : QStringLiteral("Not ready");
  QString label = state.title + QStringLiteral(". ") + (state.isSatisfied ? satisfied : unsatisfied) +
                  QStringLiteral(". ") + state.rationale;
  if (state.note) label += QStringLiteral(" ") + *state.note;
  setAccessibleName(label);
  // Resizing a spacer does not tell its layout, so without this the old sizes would stay in use.
  layout()->invalidate();
  update();
}

// Spacers are given the row's whole height; the marks sit at their top.
QRectF PermissionRow::accessoryRect() const {
  const QRect area = accessory_->geometry();
  // Beside a visible button the mark is centred on it: a button at 12 and 28 high has its centre
  // at 25, so a 16 high spinner starts at 17. Otherwise the mark starts at the spacer's top.
  const int top = button_->isVisible() ? button_->geometry().center().y() - markSide_ / 2 : area.top();
  return QRectF(area.left(), top, markSide_, markSide_);
}

void PermissionRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& colours = palette();
  const QColor green = ui::color(ui::ColorRole::green, colours);
  // The spacer is 40 wide with the gap included, so the tile takes its size from iconSide and not
  // from the spacer.
  const QRectF icon(icon_->geometry().topLeft(), QSizeF(iconSide, iconSide));
  ui::paintRoundedShape(painter, icon, iconCornerRadius, ink(colours, 0.07));
  const qreal side = symbolSide(14);
  ui::paintSymbol(painter, QRectF(icon.center() - QPointF(side / 2, side / 2), QSizeF(side, side)), state_.symbol,
                  state_.isSatisfied ? green : ui::color(ui::ColorRole::secondary, colours));

  const QRectF accessory = accessoryRect();
  if (state_.isSatisfied) {
    ui::paintSymbol(painter, accessory, "checkmark.circle.fill", green);
  } else if (state_.isWaiting) {
    // Twelve spokes, the leading one brightest, turning once a second.
    painter.setRenderHint(QPainter::Antialiasing);
    // The fraction can reach 1.0, which gives 12; the remainder brings that back to spoke 0.
    const int lead = static_cast<int>(spin_->currentValue().toReal() * spinnerSpokes) % spinnerSpokes;
    const QPointF centre = accessory.center();
    const qreal outer = accessory.width() / 2, inner = outer * 0.45;
    for (int spoke = 0; spoke < spinnerSpokes; ++spoke) {
      // Spoke 0 points straight up because of the quarter turn taken off, and since y grows
      // downwards the following spokes run clockwise.
      const qreal angle = 2 * std::numbers::pi * spoke / spinnerSpokes - std::numbers::pi / 2;
      // Counts how many steps ago the lead passed this spoke; adding 12 keeps the value from going
      // negative. With the lead at 2, spoke 11 has age 3 and opacity 0.9 - 0.18 = 0.72, and the
      // oldest, age 11, still has 0.24.
      const int age = (lead - spoke + spinnerSpokes) % spinnerSpokes;
      painter.setPen(QPen(ink(colours, 0.9 - 0.06 * age), 1.6, Qt::SolidLine, Qt::RoundCap));
      const QPointF direction(std::cos(angle), std::sin(angle));
      painter.drawLine(centre + direction * inner, centre + direction * outer);
    }
  }
}

}  // namespace quellmar::onboarding
