/*
 * A practice editor starts with a sample text, and the row under it changes once that text
 * differs. Edits raise textChanged, which sets hasChanged_; showStatus then switches the row from
 * the instruction to the done text with its check mark and "Again". Reset puts the sample and the
 * instruction back, and "Fix" runs the trigger given at construction. The editor's background and
 * the check mark are painted by this widget, in places its layout leaves free.
 */
#include "onboarding/SampleField.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>

#include "app/Preferences.h"
#include "onboarding/OnboardingLook.h"
#include "onboarding/TriggerSettingsWatch.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Colors.h"
#include "platform/ui/LinkButton.h"
#include "platform/ui/QtString.h"
#include "platform/ui/RoundedShape.h"
#include "platform/ui/Symbol.h"
#include "platform/ui/TextStyle.h"

namespace quellmar::onboarding {

namespace {

constexpr int editorHeight = 48;
constexpr int editorPadding = 6;
constexpr qreal editorCornerRadius = 6;
// Box layouts leave no spacing beside a spacer: the mark's includes it.
constexpr int doneMarkGap = 4;

}  // namespace

SampleField::SampleField(Texts texts, const Preferences& preferences, const platform::Observable<bool>& isPaused,
                         std::function<void()> trigger, QWidget* parent)
    : QWidget(parent),
      texts_(std::move(texts)),
      preferences_(preferences),
      trigger_(std::move(trigger)),
      editor_(new QPlainTextEdit(this)),
      doneMark_(new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed)),
      status_(new QLabel(this)),
      again_(new ui::LinkButton(QStringLiteral("Again"), this)),
      fix_(new QPushButton(QStringLiteral("Fix"), this)) {
  auto* caption = new QLabel(texts_.caption, this);
  caption->setTextFormat(Qt::PlainText);
  ui::setTextStyle(caption, ui::TextStyle::headline);

  editor_->setPlainText(texts_.sample);
  editor_->setFixedHeight(editorHeight);
  editor_->setFrameShape(QFrame::NoFrame);
  // Tab moves on to the next control instead of typing a tab, so keyboard users can leave the
  // editor.
  editor_->setTabChangesFocus(true);
  editor_->setAccessibleName(texts_.caption);
  // Together with the transparent base colour below, this lets the rounded background painted by
  // the parent show through the editor.
  editor_->viewport()->setAutoFillBackground(false);
  editor_->document()->setDocumentMargin(0);
  ui::followAppearance(editor_, [this] {
    editor_->setFont(ui::font(ui::TextStyle::body));
    QPalette palette = editor_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    editor_->setPalette(palette);
  });

  status_->setTextFormat(Qt::PlainText);
  status_->setWordWrap(true);
  ui::setTextStyle(again_, ui::TextStyle::subheadline);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 12, 14, 12);
  column->setSpacing(8);
  column->addWidget(caption);
  auto* editorBox = new QVBoxLayout;
  // These margins keep free the band that paintEvent fills around the editor, so both must use the
  // same padding.
  editorBox->setContentsMargins(editorPadding, editorPadding, editorPadding, editorPadding);
  editorBox->addWidget(editor_);
  column->addLayout(editorBox);
  statusRow_ = new QHBoxLayout;
  statusRow_->setSpacing(10);
  statusRow_->addItem(doneMark_);
  statusRow_->addWidget(status_);
  statusRow_->addWidget(again_);
  // showStatus finds this stretch as the item right after "Again"; putting anything between the
  // two would give the stretch to the wrong item.
  statusRow_->addStretch();
  statusRow_->addSpacing(8);
  statusRow_->addWidget(fix_);
  column->addLayout(statusRow_);
  // showStatus needs the status row and the widget's layout, so it is hooked up only once both are
  // built.
  ui::followAppearance(status_, [this] { showStatus(); });

  // Differing from the sample once is enough: typing the sample back by hand does not clear the
  // flag, only reset does.
  connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
    if (editor_->toPlainText() != texts_.sample) setChanged(true);
  });
  connect(again_, &QPushButton::clicked, this, &SampleField::reset);
  connect(fix_, &QPushButton::clicked, this, &SampleField::fix);
  ui::observe(fix_, isPaused, [this](const bool& paused) { fix_->setEnabled(!paused); });
  // The instruction depends on the trigger settings, so it is put together here and kept for
  // statusText. With no trigger description it points to the button instead.
  watchTriggerSettings(this, preferences_, [this] {
    const auto description = preferences_.triggerDescription();
    instructionText_ = description ? ui::toQString(*description) + QStringLiteral(" ") + texts_.instruction
                                   : QStringLiteral("Both triggers are off, so use Fix.");
    showStatus();
  });
}

QString SampleField::statusText() const { return hasChanged_ ? texts_.done : instructionText_; }

void SampleField::fix() {
  // Clicking the button may have taken the focus, so it goes back to the editor before the trigger
  // runs.
  editor_->setFocus(Qt::OtherFocusReason);
  trigger_();
}

void SampleField::reset() {
  editor_->setPlainText(texts_.sample);
  // Cleared after the text is restored, so that a textChanged raised by the restoring cannot leave
  // the flag set.
  setChanged(false);
  editor_->setFocus(Qt::OtherFocusReason);
}

void SampleField::setChanged(bool changed) {
  // Further edits after the first change return here, so typing does not lay the row out again at
  // each key.
  if (changed == hasChanged_) return;
  hasChanged_ = changed;
  showStatus();
}

void SampleField::showStatus() {
  status_->setText(statusText());
  const QColor colour = hasChanged_ ? ui::color(ui::ColorRole::green, palette())
                                    : ui::color(ui::ColorRole::secondary, palette());
  status_->setFont(ui::font(ui::TextStyle::subheadline));
  QPalette shown = status_->palette();
  shown.setColor(QPalette::WindowText, colour);
  status_->setPalette(shown);
  const int mark = qRound(QFontMetricsF(ui::font(ui::TextStyle::subheadline)).ascent());
  // With an ascent of 12 the spacer is 16 by 12 when done and 0 by 12 before, so the mark adds no
  // width until it is shown.
  doneMark_->changeSize(hasChanged_ ? mark + doneMarkGap : 0, mark, QSizePolicy::Fixed, QSizePolicy::Fixed);
  again_->setVisible(hasChanged_);
  // The instruction wraps across the row; the done label is one line with
  // "Again" beside it.
  status_->setWordWrap(!hasChanged_);
  // Before the change the label takes the spare width so the instruction can wrap across it;
  // afterwards the stretch behind "Again" takes it, which keeps the link close to the text.
  statusRow_->setStretchFactor(status_, hasChanged_ ? 0 : 1);
  statusRow_->setStretch(statusRow_->indexOf(again_) + 1, hasChanged_ ? 1 : 0);
  // Screen readers get the status as the editor's description, so it is at hand while the focus
  // stays in the editor.
  editor_->setAccessibleDescription(statusText());
  // The spacer was resized, which the layout does not notice by itself, and the painted mark needs
  // a repaint too.
  layout()->invalidate();
  update();
}

void SampleField::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect editorArea = editor_->geometry().adjusted(-editorPadding, -editorPadding, editorPadding, editorPadding);
  ui::paintRoundedShape(painter, editorArea, editorCornerRadius, ink(palette(), 0.06));
  if (hasChanged_) {
    // Takes the gap off the spacer's width to get back the mark's side, 16 - 4 = 12 in the case of
    // an ascent of 12.
    const qreal side = doneMark_->geometry().width() - doneMarkGap;
    // The label centres its text in the row's height.
    const qreal textTop = status_->y() + (status_->height() - status_->heightForWidth(status_->width())) / 2.0;
    // Centres the mark on the first line of text: with the text starting at 84, a font 16 high and
    // a side of 12, it starts at 86.
    const qreal top = textTop + (QFontMetricsF(status_->font()).height() - side) / 2;
    ui::paintSymbol(painter, QRectF(doneMark_->geometry().left(), top, side, side), "checkmark.circle.fill",
                    ui::color(ui::ColorRole::green, palette()));
  }
}

}  // namespace quellmar::onboarding
