/*
 * Shows read-only text without scroll bars, so its height has to follow its width. The constructor
 * inserts the text, then the appearance callback sets the font and has applyFormats lay the
 * colours over it. Layouts ask heightForWidth, which measures a copy and remembers the result
 * until the formats are applied again.
 */
#include "history/ui/ExcerptView.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>
#include <memory>

#include "platform/ui/Appearance.h"
#include "platform/ui/QtString.h"

namespace quellmar::history_ui {

namespace {

constexpr qreal highlightOpacity = 0.22;
constexpr std::size_t rememberedWidths = 8;

}  // namespace

ExcerptView::ExcerptView(Excerpt excerpt, ui::ColorRole tint, const QString& accessibleName, QWidget* parent)
    : QTextEdit(parent), excerpt_(std::move(excerpt)), tint_(tint) {
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setFocusPolicy(Qt::StrongFocus);
  setTabChangesFocus(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setLineWrapMode(QTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
  // Without a margin the measured height is that of the lines alone.
  document()->setDocumentMargin(0);
  // Applying formats edits the document, and each appearance change would otherwise add undo
  // steps.
  document()->setUndoRedoEnabled(false);
  setPlainText(ui::toQString(excerpt_.text));
  setAccessibleName(accessibleName);
  ui::followAppearance(this, [this] {
    setFont(ui::font(ui::TextStyle::callout));
    applyFormats();
  });
}

void ExcerptView::applyFormats() {
  // The colours come from the parent's palette, because this widget's own is altered below.
  const QPalette inherited = parentWidget() ? parentWidget()->palette() : QGuiApplication::palette();
  QTextCursor cursor(document());
  cursor.select(QTextCursor::Document);
  QTextCharFormat whole;
  whole.setForeground(ui::color(ui::ColorRole::secondary, inherited));
  // Setting, not merging, replaces the formats of an earlier run, so old highlights are gone
  // before the new ones are merged in.
  cursor.setCharFormat(whole);
  QColor background = ui::color(tint_, inherited);
  background.setAlphaF(highlightOpacity);
  QTextCharFormat changed;
  changed.setForeground(ui::color(ui::ColorRole::primary, inherited));
  changed.setBackground(background);
  const int length = static_cast<int>(excerpt_.text.size());
  for (const text::Range& range : excerpt_.ranges) {
    // Ranges serve directly as cursor positions, with the end excluded. In a text of length 10,
    // the range 4 to 10 is highlighted, while 8 to 11 is skipped.
    if (range.empty() || range.end > static_cast<std::size_t>(length)) continue;
    cursor.setPosition(static_cast<int>(range.start));
    cursor.setPosition(static_cast<int>(range.end), QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(changed);
  }
  QPalette own = palette();
  own.setColor(QPalette::Base, Qt::transparent);
  setPalette(own);
  // Heights measured with the previous font no longer hold.
  heights_.clear();
  updateGeometry();
}

bool ExcerptView::hasHeightForWidth() const { return true; }

int ExcerptView::heightForWidth(int width) const {
  if (const auto known = heights_.find(width); known != heights_.end()) return known->second;
  // A copy, so that asking does not lay out the document shown.
  const std::unique_ptr<QTextDocument> measured(document()->clone());
  measured->setDefaultFont(font());
  measured->setTextWidth(width);
  const int height = static_cast<int>(std::ceil(measured->size().height()));
  // A ninth width empties the whole memory instead of choosing one to drop; the others are
  // measured again when asked for.
  if (heights_.size() >= rememberedWidths) heights_.clear();
  heights_.emplace(width, height);
  return height;
}

QSize ExcerptView::sizeHint() const {
  const int width = this->width() > 0 ? this->width() : QTextEdit::sizeHint().width();
  return {width, heightForWidth(width)};
}

// Far below the size hint, so a layout can narrow the view and let the text wrap.
QSize ExcerptView::minimumSizeHint() const { return {fontMetrics().averageCharWidth() * 4, fontMetrics().height()}; }

void ExcerptView::resizeEvent(QResizeEvent* event) {
  QTextEdit::resizeEvent(event);
  // Asks for a new layout only while the height is wrong; once the wanted height is granted, the
  // requests stop.
  if (heightForWidth(width()) != height()) updateGeometry();
}


}  // namespace quellmar::history_ui
