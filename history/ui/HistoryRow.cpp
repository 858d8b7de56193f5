/*
 * Shows one past correction as a card and lets the user copy or report it. The constructor builds
 * the header, the excerpts and the notes once from the row's own copy of the entry, and the
 * buttons later work from that same copy. A report goes from the confirmation in askToReport to
 * report, which chooses how to deliver it, and on to openLink; message boxes tell of a failure or
 * of a step left to the user.
 */
#include "history/ui/HistoryRow.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/OpenURL.h"
#include "history/ChangeExcerpt.h"
#include "history/EntryTexts.h"
#include "history/InstalledApp.h"
#include "history/ReportDelivery.h"
#include "history/ui/AppCell.h"
#include "history/ui/ExcerptView.h"
#include "history/ui/HistoryColumns.h"
#include "history/ui/NoteLine.h"
#include "platform/text/Transform.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/ElidedLabel.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtString.h"

namespace quellmar::history_ui {

namespace {

// Part of the filter bar's side margin: the list's 20 plus this 12 make its 32. Changing one alone
// moves the cells out from under their filters.
constexpr int padding = 12;
constexpr int cornerRadius = 6;

// The time is converted to the local zone before it is formatted, so an entry from 12:00 UTC reads
// as 14:00 where the clock is two hours ahead. The date itself is not shown.
QString timeOfDay(Date date) {
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
  return QLocale::system().toString(QDateTime::fromMSecsSinceEpoch(milliseconds).time(), QLocale::ShortFormat);
}

// The width is fixed and the text elided, so a long list of models or languages cannot shift the
// columns after it.
ui::ElidedLabel* secondaryCell(const QString& text, int width, QWidget* parent) {
  auto* label = new ui::ElidedLabel(text, Qt::ElideRight, parent);
  ui::setTextStyle(label, ui::TextStyle::callout, ui::ColorRole::secondary);
  label->setFixedWidth(width);
  return label;
}

// The help text is given twice because a tooltip needs a pointer resting on the button, while the
// description reaches assistive technologies.
QPushButton* smallButton(const QString& text, const QString& help, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setToolTip(help);
  button->setAccessibleDescription(help);
  ui::followAppearance(button, [button] { button->setFont(ui::font(ui::TextStyle::subheadline)); });
  return button;
}

}  // namespace

HistoryRow::HistoryRow(CorrectionHistory::Entry entry, std::function<std::string()> describeModel, QWidget* parent)
    : QFrame(parent), entry_(std::move(entry)), describeModel_(std::move(describeModel)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(padding, padding, padding, padding);
  layout->setSpacing(8);
  layout->addWidget(makeHeader());

  // One comparison yields the ranges for both texts. Each side's ranges count positions in that
  // side's text, so before and after must not be mixed.
  const ChangeRanges ranges = changes(entry_);
  layout->addWidget(makeTextLine(QStringLiteral("Before"),
                                 new ExcerptView(changeExcerpt(entry_.before, ranges.before), ui::ColorRole::red,
                                                 QStringLiteral("Before"), this)));
  // Canonical equality treats "é" as one character and as "e" plus a combining accent as the same
  // text. Such a difference cannot be seen, so the row then shows only the text before.
  if (!text::canonicallyEqual(entry_.before, entry_.after))
    layout->addWidget(makeTextLine(QStringLiteral("After"),
                                   new ExcerptView(changeExcerpt(entry_.after, ranges.after), ui::ColorRole::green,
                                                   QStringLiteral("After"), this)));
  // Without notes no layout is added, which also saves the spacing it would take.
  if (!entry_.outcome.notes.empty()) {
    auto* notes = new QVBoxLayout;
    notes->setSpacing(4);
    notes->setContentsMargins(0, 2, 0, 0);
    for (const CorrectionNote& note : entry_.outcome.notes) notes->addWidget(new NoteLine(note, this));
    // The notes' layout is created without a parent and gets its owner here.
    layout->addLayout(notes);
  }
}

// Follows the filter bar's order and widths, so a column moved here has to move there too. It also
// names the whole row for assistive technologies, reusing the texts formatted for the cells.
QWidget* HistoryRow::makeHeader() {
  auto* header = new QWidget(this);
  auto* layout = new QHBoxLayout(header);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(columns::spacing);
  auto* app = new AppCell(entry_.bundleID, header);
  app->setFixedWidth(columns::app);
  layout->addWidget(app);
  const QString time = timeOfDay(entry_.date);
  const QString changeCount = ui::toQString(changeCountText(entry_.editCount));
  layout->addWidget(secondaryCell(time, columns::time, header));
  layout->addWidget(secondaryCell(changeCount, columns::changes, header));
  layout->addWidget(secondaryCell(ui::toQString(languagesText(entry_.outcome.languages)), columns::languages, header));
  layout->addWidget(secondaryCell(ui::toQString(modelsText(entry_.models)), columns::models, header));
  layout->addStretch(1);
  QPushButton* copy =
      smallButton(QStringLiteral("Copy"), QStringLiteral("Copies the text as you wrote it, before the correction."), header);
  // The row is the receiver, since the handlers need its entry; the buttons themselves belong to
  // the header.
  connect(copy, &QPushButton::clicked, this, &HistoryRow::copyOriginal);
  layout->addWidget(copy);
  QPushButton* reportButton = smallButton(
      QStringLiteral("Report…"),
      QStringLiteral("Opens a prefilled issue on GitHub. Nothing is posted until you submit it."), header);
  connect(reportButton, &QPushButton::clicked, this, &HistoryRow::askToReport);
  layout->addWidget(reportButton);
  setAccessibleName(app->name() + QStringLiteral(", ") + time + QStringLiteral(", ") + changeCount);
  return header;
}

// Sets a label beside an excerpt and takes the excerpt over: it arrives as a child of the row and
// becomes a child of the line.
QWidget* HistoryRow::makeTextLine(const QString& label, QWidget* excerpt) {
  auto* line = new QWidget(this);
  auto* layout = new QHBoxLayout(line);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  auto* name = new QLabel(label, line);
  name->setTextFormat(Qt::PlainText);
  // Aligned to the top so that the label stays beside the first line when the excerpt wraps.
  name->setAlignment(Qt::AlignRight | Qt::AlignTop);
  name->setFixedWidth(lineLabelWidth);
  ui::setTextStyle(name, ui::TextStyle::callout, ui::ColorRole::secondary);
  layout->addWidget(name, 0, Qt::AlignTop);
  excerpt->setParent(line);
  // The stretch of 1 gives the excerpt the width that the fixed label leaves.
  layout->addWidget(excerpt, 1);
  return line;
}

// Takes the whole text from the entry, not the excerpt on display.
void HistoryRow::copyOriginal() { QGuiApplication::clipboard()->setText(ui::toQString(entry_.before)); }

// Asks before anything leaves the program. The box does not block: this method returns at once,
// and the answer arrives through the finished signal.
void HistoryRow::askToReport() {
  QMessageBox* box = ui::makeMessageBox(
      this, QStringLiteral("Report this correction on GitHub?"),
      QStringLiteral("The issue is filled in for you, including the text before and after, and it opens in your "
                     "browser. The tracker is public, so read it and delete anything you would rather not share. "
                     "Nothing is posted until you press Submit there."));
  box->setWindowTitle(QStringLiteral("Report a Correction"));
  QPushButton* open = box->addButton(QStringLiteral("Open GitHub…"), QMessageBox::AcceptRole);
  QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
  box->setDefaultButton(open);
  box->setEscapeButton(cancel);
  // With the row as context, the connection ends if the row is deleted while the box is open.
  connect(box, &QMessageBox::finished, this, [this, box, open] {
    // Cancel, Escape and closing the box all leave a different button, or none, as the clicked
    // one.
    if (box->clickedButton() == open) report();
  });
  box->open();
}

// Puts the report together only now. The row keeps describeModel_ as a function for this, so the
// model is not described when the row is built.
void HistoryRow::report() {
  const auto appName = [](const std::string& bundleID) { return InstalledApp::cached(bundleID).name; };
  const ReportDelivery delivery = deliveryOf(reportOf(entry_, appName, describeModel_));
  switch (delivery.kind) {
    // Ends without a message, as there is nothing to send.
    case ReportDelivery::Kind::nothing:
      return;
    case ReportDelivery::Kind::openLink:
      // The opened page is feedback enough, so success needs no further step.
      openLink(delivery.link, [] {});
      return;
    case ReportDelivery::Kind::copyBodyAndOpenLink:
      // The clipboard is filled before the page opens, so the text can be pasted as soon as the
      // page is there. This replaces what the clipboard held.
      QGuiApplication::clipboard()->setText(ui::toQString(delivery.body));
      // Shown only on success, because the message speaks of the issue that just opened.
      openLink(delivery.link, [this] {
        showMessage(QStringLiteral("The report is on the clipboard"),
                    QStringLiteral("This correction is too long to carry in a link, so it has been copied instead. "
                                   "Paste it into the issue that just opened."));
      });
      return;
  }
}

// Runs thenOnSuccess before returning, and only if the link opened; otherwise the user is told of
// the failure. This member hides the free function of the same name, so the call has to name the
// namespace.
void HistoryRow::openLink(const std::string& link, const std::function<void()>& thenOnSuccess) {
  // Through the link opener, so that the browser does not inherit the blocked termination signals.
  if (quellmar::openLink(link)) {
    thenOnSuccess();
    return;
  }
  showMessage(QStringLiteral("The issue page did not open"),
              QStringLiteral("No program on this computer opens web links, so the prefilled issue could not be shown."));
}

// Needs no connection, since nothing depends on how the box is closed.
void HistoryRow::showMessage(const QString& title, const QString& message) {
  QMessageBox* box = ui::makeMessageBox(this, title, message);
  box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  box->open();
}

// Draws the card itself and does not call QFrame's painting. The corners outside the outline stay
// unpainted, so the background shows through there.
void HistoryRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The outline runs along the middle of the outermost pixels.
  const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath outline;
  outline.addRoundedRect(card, cornerRadius, cornerRadius);
  // Filled before the outline is drawn, so that the line lies on top of the fill's edge.
  painter.fillPath(outline, ui::color(ui::ColorRole::textBackground, palette()));
  painter.setPen(QPen(ui::color(ui::ColorRole::separator, palette()), 1));
  painter.drawPath(outline);
}

}  // namespace quellmar::history_ui
