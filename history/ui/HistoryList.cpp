/*
 * Keeps one slot per entry and swaps a slot's placeholder for a real row once it comes near the
 * view. showEntries matches the slots to a new list and reuses their widgets; buildNearView does
 * the swapping, after new entries and whenever the list is shown, resized, scrolled or moved
 * through by focus. Both rely on slot i sitting at layout index i, with the stretch after the last
 * slot.
 */
#include "history/ui/HistoryList.h"

#include <QApplication>
#include <QScrollBar>
#include <QVBoxLayout>

#include <map>

#include "history/ui/HistoryRow.h"

namespace quellmar::history_ui {

namespace {

constexpr int padding = 20;
constexpr int rowSpacing = 14;
// What an unbuilt row is taken to need, about a row with one line each.
constexpr int placeholderHeight = 110;
// Rows are built this many viewport heights above and below the visible part.
constexpr int buildAhead = 1;

// The cast holds because the constructor gives the content a QVBoxLayout.
QVBoxLayout* rowsOf(QWidget* content) { return static_cast<QVBoxLayout*>(content->layout()); }

}  // namespace

HistoryList::HistoryList(std::function<std::string()> describeModel, QWidget* parent)
    : QScrollArea(parent), describeModel_(std::move(describeModel)), content_(new QWidget) {
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::NoFocus);
  auto* layout = new QVBoxLayout(content_);
  layout->setContentsMargins(padding, padding, padding, padding);
  layout->setSpacing(rowSpacing);
  // Takes up spare height so that a few rows gather at the top. Rows are inserted before it.
  layout->addStretch(1);
  setWidget(content_);
  content_->setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { buildNearView(); });
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { followFocus(now); });
}

QWidget* HistoryList::makePlaceholder() {
  auto* placeholder = new QWidget(content_);
  placeholder->setFixedHeight(placeholderHeight);
  return placeholder;
}

void HistoryList::showEntries(const std::vector<CorrectionHistory::Entry>& entries, const HistoryFilters& filters) {
  std::map<Uuid, std::size_t> held;
  for (std::size_t i = 0; i < slots_.size(); ++i) held.emplace(slots_[i].entry.id, i);
  std::vector<bool> kept(slots_.size(), false);
  std::vector<Slot> next;
  next.reserve(entries.size());
  for (const CorrectionHistory::Entry& entry : entries) {
    const auto found = held.find(entry.id);
    // The id alone is not enough: an entry whose content changed gets a new placeholder, and its
    // old widget is deleted below.
    if (found != held.end() && slots_[found->second].entry == entry) {
      // A moved slot still holds its widget pointer, so this mark is what spares the widget from
      // deletion.
      kept[found->second] = true;
      next.push_back(std::move(slots_[found->second]));
    } else {
      next.push_back({entry, makePlaceholder(), false, false});
    }
  }
  for (std::size_t i = 0; i < slots_.size(); ++i)
    if (!kept[i]) delete slots_[i].widget;
  slots_ = std::move(next);

  QVBoxLayout* layout = rowsOf(content_);
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    QWidget* widget = slots_[i].widget;
    const QLayoutItem* current = layout->itemAt(static_cast<int>(i));
    // Only widgets out of place are moved. When N arrives before A and B, it is inserted at 0, and
    // A and B are then found at 1 and 2 and left alone.
    if (!current || current->widget() != widget) {
      layout->removeWidget(widget);
      layout->insertWidget(static_cast<int>(i), widget);
    }
    slots_[i].passes = filters.matches(slots_[i].entry);
    widget->setVisible(slots_[i].passes);
  }
  buildNearView();
}

void HistoryList::buildNearView() {
  // A hidden list has no settled size to measure against; showEvent calls again.
  if (!isVisible()) return;
  const int width = viewport()->width() - 2 * padding;
  // With a viewport of 600 scrolled to 1000, rows are built between 400 and 2200.
  const int top = verticalScrollBar()->value() - buildAhead * viewport()->height();
  const int bottom = verticalScrollBar()->value() + (buildAhead + 1) * viewport()->height();
  QVBoxLayout* layout = rowsOf(content_);
  bool built = false;
  // Positions are added up from the rows' own heights: the layout may not
  // have placed a new row yet.
  int y = padding;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    Slot& slot = slots_[i];
    // A hidden slot takes no room, so it must not advance y.
    if (!slot.passes) continue;
    if (y > bottom) break;
    // The real height is unknown before building, so the placeholder's stands in. With top at 400,
    // a slot at 300 reaches 410 and is built; one at 280 reaches 390 and is not.
    if (!slot.built && y + placeholderHeight >= top) {
      auto* row = new HistoryRow(slot.entry, describeModel_, content_);
      // The row goes in at i and pushes the placeholder to i + 1; deleting the placeholder
      // restores one widget per slot.
      layout->insertWidget(static_cast<int>(i), row);
      row->show();
      delete slot.widget;
      slot.widget = row;
      slot.built = true;
      built = true;
    }
    const QWidget* widget = slot.widget;
    y += (widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height()) + rowSpacing;
  }
  if (built && onRowsBuilt) onRowsBuilt();
}

void HistoryList::followFocus(QWidget* focused) {
  // The signal covers the whole application and passes null when nothing has focus.
  if (!focused || !content_->isAncestorOf(focused)) return;
  ensureWidgetVisible(focused, 0, padding);
  // Builds the neighbours even if no scrolling was needed, so Tab has a next row to reach.
  buildNearView();
}

std::vector<HistoryRow*> HistoryList::builtRows() const {
  std::vector<HistoryRow*> out;
  // An unbuilt slot holds a plain QWidget, for which the cast would be wrong.
  for (const Slot& slot : slots_)
    if (slot.built) out.push_back(static_cast<HistoryRow*>(slot.widget));
  return out;
}

void HistoryList::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  buildNearView();
}

void HistoryList::showEvent(QShowEvent* event) {
  QScrollArea::showEvent(event);
  buildNearView();
}

}  // namespace quellmar::history_ui
