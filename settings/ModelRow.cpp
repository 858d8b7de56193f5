/*
 * Lays out a model's row once, with the controls of every state, and afterwards only shows, hides
 * or repaints them. setState chooses the visible controls, setDefault drives the radio mark and
 * setBusy the buttons' enabled state, so the three can change independently. Button clicks leave
 * the row as signals: the row starts no download or removal itself and waits for its owner to call
 * setState again.
 */
#include "settings/ModelRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <cmath>

#include "platform/ui/Appearance.h"
#include "platform/ui/Colors.h"
#include "platform/ui/SafeText.h"
#include "platform/ui/Symbol.h"
#include "settings/SettingsNote.h"
#include "settings/SettingsRow.h"

namespace quellmar::settings {

// The small spinning indicator of a model that loads; it turns only while shown.
class Spinner final : public QWidget {
 public:
  // The endless animation (loop count -1) runs from 0 to 360 degrees in 900 ms. Each new value
  // only schedules a repaint, and paintEvent reads the angle back from the animation.
  explicit Spinner(QWidget* parent) : QWidget(parent), turn_(new QVariantAnimation(this)) {
    setFixedSize(16, 16);
    turn_->setStartValue(0.0);
    turn_->setEndValue(360.0);
    turn_->setDuration(900);
    turn_->setLoopCount(-1);
    connect(turn_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  }

 protected:
  // Tied to visibility, so that no animation runs behind a row that is in another state than
  // loading.
  void showEvent(QShowEvent*) override { turn_->start(); }
  void hideEvent(QHideEvent*) override { turn_->stop(); }
  // Draws three quarters of a circle. The negated angle makes it turn clockwise: at 90 degrees the
  // arc starts at -1440 sixteenths, which is six o'clock.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(ui::color(ui::ColorRole::secondary, palette()), 2, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    // Half of the 2 pixel pen falls outside the path, so the inset keeps the whole stroke within
    // the 16 pixel widget.
    const QRectF ring = QRectF(rect()).adjusted(2, 2, -2, -2);
    // Qt counts angles in sixteenths of a degree, counter-clockwise.
    painter.drawArc(ring, static_cast<int>(-turn_->currentValue().toReal() * 16), 270 * 16);
  }

 private:
  QVariantAnimation* turn_;
};

namespace {

constexpr qreal markSize = 16;
// QProgressBar counts in integers, so a fraction from 0 to 1 is scaled to thousandths.
constexpr int progressSteps = 1000;

}  // namespace

ModelRow::ModelRow(const QString& title, bool removable, QWidget* parent)
    : ClickableRow(Kind::choice, parent), removable_(removable), mark_(new QLabel(this)), detail_(new SettingsNote(QString(), true, this)),
      progress_(new QProgressBar(this)), stop_(new QPushButton(QStringLiteral("Stop"), this)),
      loading_(new QWidget(this)), download_(new QPushButton(QStringLiteral("Download"), this)),
      remove_(new QPushButton(QStringLiteral("Remove"), this)) {
  setAccessibleName(title);
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(rowPadding);
  line->setSpacing(10);
  mark_->setFixedSize(markSize, markSize);
  line->addWidget(mark_, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(1);
  auto* name = new QLabel(this);
  ui::setPlainText(name, title);
  ui::setTextStyle(name, ui::TextStyle::body, ui::ColorRole::primary, QFont::Medium);
  texts->addWidget(name);
  texts->addWidget(detail_);
  // The texts take all the spare width, which keeps the controls at the row's right edge.
  line->addLayout(texts, 1);

  progress_->setRange(0, progressSteps);
  progress_->setTextVisible(false);
  progress_->setFixedWidth(110);
  progress_->setAccessibleName(QStringLiteral("Download of ") + title);
  line->addWidget(progress_, 0, Qt::AlignVCenter);
  line->addWidget(stop_, 0, Qt::AlignVCenter);
  auto* loadingLine = new QHBoxLayout(loading_);
  loadingLine->setContentsMargins(0, 0, 0, 0);
  loadingLine->setSpacing(6);
  loadingLine->addWidget(new Spinner(loading_), 0, Qt::AlignVCenter);
  auto* loadingText = new QLabel(QStringLiteral("Loading…"), loading_);
  ui::setTextStyle(loadingText, ui::TextStyle::callout, ui::ColorRole::secondary);
  loadingLine->addWidget(loadingText, 0, Qt::AlignVCenter);
  line->addWidget(loading_, 0, Qt::AlignVCenter);
  line->addWidget(download_, 0, Qt::AlignVCenter);
  line->addWidget(remove_, 0, Qt::AlignVCenter);
  connect(download_, &QPushButton::clicked, this, &ModelRow::downloadRequested);
  connect(stop_, &QPushButton::clicked, this, &ModelRow::stopRequested);
  connect(remove_, &QPushButton::clicked, this, &ModelRow::removeRequested);

  // The mark is a pixmap with its colour drawn in, so it has to be made again when the appearance
  // changes.
  ui::followAppearance(mark_, [this] { showMark(); });
  // Hides the controls of the other states, which would otherwise all appear together when the row
  // is first shown.
  setState(State::ready);
}

// Works out every control's visibility from the new state alone, so states may follow each other
// in any order. A call without a progress puts the bar back to 0.
void ModelRow::setState(State state, double progress) {
  state_ = state;
  // For example, 0.4567 gives 456.7, which rounds to 457 of the 1000 steps.
  progress_->setValue(static_cast<int>(std::lround(progress * progressSteps)));
  progress_->setVisible(state == State::downloading);
  stop_->setVisible(state == State::downloading);
  loading_->setVisible(state == State::loading);
  // A row that is not removable shows neither button, so in the ready state it has no control at
  // all.
  download_->setVisible(removable_ && state == State::notDownloaded);
  remove_->setVisible(removable_ && state == State::ready);
}

// setOn comes first, because showMark reads isOn for both the symbol and its tint.
void ModelRow::setDefault(bool isDefault) {
  setOn(isDefault);
  showMark();
}

void ModelRow::showMark() {
  const QColor tint = ui::color(isOn() ? ui::ColorRole::accent : ui::ColorRole::secondary, palette());
  mark_->setPixmap(ui::symbolPixmap(isOn() ? "largecircle.fill.circle" : "circle", tint, {markSize, markSize},
                                    mark_->devicePixelRatioF()));
}

void ModelRow::setDetail(const QString& detail, bool failure) {
  detail_->setText(detail);
  detail_->setRole(failure ? ui::ColorRole::red : ui::ColorRole::secondary);
  setAccessibleDescription(detail);
}

QString ModelRow::detail() const { return detail_->text(); }

// setState leaves the enabled flag alone, so a setBusy(true) needs a later setBusy(false), or the
// buttons stay disabled through every state that follows.
void ModelRow::setBusy(bool busy) {
  for (QPushButton* button : {stop_, download_, remove_}) button->setEnabled(!busy);
}

}  // namespace quellmar::settings
