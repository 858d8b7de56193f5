/*
 * Turns mouse, keyboard and accessibility input on a whole row into one clicked() signal, and
 * draws and announces the row's on state. A click does not change that state: whoever listens
 * decides and calls setOn(), which repaints and tells assistive technologies. The row's kind
 * settles its accessible role, which state flags stand for "on", and whether it is tinted. The
 * enclosing SettingsSection, if there is one, bounds the arrow-key movement and gives the tint its
 * rounded shape.
 */
#include "settings/ClickableRow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <vector>

#include "platform/ui/Colors.h"
#include "platform/ui/FocusFrame.h"
#include "settings/SettingsSection.h"

namespace quellmar::settings {

namespace {

// Role and state of a row for assistive technologies; a name alone would
// tell neither which model is the default nor which block is open.
class AccessibleRow final : public QAccessibleWidget {
 public:
  // The role is fixed when the interface is made, which works because a row's kind is set in its
  // constructor and has no setter.
  explicit AccessibleRow(ClickableRow* row) : QAccessibleWidget(row, roleOf(row->kind())) {
    addControllingSignal(QStringLiteral("clicked()"));
  }

  QAccessible::State state() const override {
    // Starts from the widget's general state, such as focus and visibility, and adds only the
    // flags of the row's kind.
    QAccessible::State state = QAccessibleWidget::state();
    const auto* row = static_cast<const ClickableRow*>(widget());
    switch (row->kind()) {
      case ClickableRow::Kind::choice:
        state.checkable = true;
        state.checked = row->isOn();
        break;
      case ClickableRow::Kind::listItem:
        state.selectable = true;
        state.selected = row->isOn();
        break;
      case ClickableRow::Kind::disclosure:
        state.expandable = true;
        state.expanded = row->isOn();
        // Expanded and collapsed are separate flags, so both are set from isOn(); a closed block
        // reads as collapsed, not merely as not expanded.
        state.collapsed = !row->isOn();
        break;
    }
    return state;
  }

  QStringList actionNames() const override { return {pressAction()}; }

  void doAction(const QString& action) override {
    // Emits the same signal as a mouse click or the Space key, so listeners need no separate path
    // for assistive technologies.
    if (action == pressAction()) Q_EMIT static_cast<ClickableRow*>(widget())->clicked();
  }

 private:
  static QAccessible::Role roleOf(ClickableRow::Kind kind) {
    switch (kind) {
      case ClickableRow::Kind::choice: return QAccessible::RadioButton;
      case ClickableRow::Kind::listItem: return QAccessible::ListItem;
      case ClickableRow::Kind::disclosure: return QAccessible::Button;
    }
    // Reached only by a value outside the enum; every Kind returns above.
    return QAccessible::Client;
  }
};

QAccessibleInterface* rowInterface(const QString& className, QObject* object) {
  // Qt asks the factories about each class name up an object's inheritance chain. Answering only
  // to this class's name leaves other widgets to their own factories, and still serves a subclass
  // when its base is reached.
  if (className != QLatin1String(ClickableRow::staticMetaObject.className())) return nullptr;
  auto* row = qobject_cast<ClickableRow*>(object);
  return row ? new AccessibleRow(row) : nullptr;
}

void installAccessibility() {
  // The static's initializer runs once, on the first row built, however many rows follow.
  static const bool installed = [] {
    QAccessible::installFactory(rowInterface);
    return true;
  }();
  (void)installed;
}

}  // namespace

ClickableRow::ClickableRow(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
  installAccessibility();
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ClickableRow::setOn(bool on) {
  // An unchanged state returns here, so setting the same value again causes no repaint and no
  // announcement.
  if (on == isOn_) return;
  isOn_ = on;
  update();
  // The flags say which states changed, not what they are now. Closing a block therefore also
  // marks expanded and collapsed as true; a listener reads the new values from state(), which is
  // why isOn_ is set before the event goes out.
  QAccessible::State changed;
  switch (kind_) {
    case Kind::choice: changed.checked = true; break;
    case Kind::listItem: changed.selected = true; break;
    case Kind::disclosure:
      changed.expanded = true;
      changed.collapsed = true;
      break;
  }
  QAccessibleStateChangeEvent event(this, changed);
  QAccessible::updateAccessibility(&event);
}

void ClickableRow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressed_ = true;
  event->accept();
}

void ClickableRow::mouseReleaseEvent(QMouseEvent* event) {
  // Only a release whose press began on this row counts; any other goes to the base class.
  if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
  pressed_ = false;
  event->accept();
  // Letting go outside the row cancels the click. pressed_ is cleared before the signal, so a
  // listener finds the row at rest.
  if (rect().contains(event->position().toPoint())) Q_EMIT clicked();
}

void ClickableRow::keyPressEvent(QKeyEvent* event) {
  // The keypad's Enter arrives with KeypadModifier, so that one is let through. With any other
  // modifier, such as Shift+Space, the key is left to the base class.
  if (event->modifiers() & ~Qt::KeypadModifier) return QWidget::keyPressEvent(event);
  switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Q_EMIT clicked();
      return;
    case Qt::Key_Up:
    case Qt::Key_Down:
      // At either end there is no neighbour and the focus stays put. The key is still consumed, so
      // it does not travel up to the parent.
      if (ClickableRow* next = neighbour(event->key() == Qt::Key_Down ? 1 : -1)) next->setFocus(Qt::OtherFocusReason);
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

SettingsSection* ClickableRow::section() const {
  for (QWidget* above = parentWidget(); above; above = above->parentWidget())
    if (auto* found = qobject_cast<SettingsSection*>(above)) return found;
  return nullptr;
}

// Collects the visible, enabled rows of the group at any depth and orders them by their place on
// screen, since child order need not match the layout. With rows at y 0, 30 and 60, the middle one
// is at index 1: direction 1 gives index 2, the row at 60. From there the next index would be 3,
// past the end, so the result is null.
ClickableRow* ClickableRow::neighbour(int direction) const {
  QWidget* group = section();
  if (!group) group = parentWidget();
  if (!group) return nullptr;
  std::vector<ClickableRow*> rows;
  for (ClickableRow* row : group->findChildren<ClickableRow*>())
    if (row->isVisibleTo(group) && row->isEnabled()) rows.push_back(row);
  std::ranges::sort(rows, {}, [group](const ClickableRow* row) { return row->mapTo(group, QPoint(0, 0)).y(); });
  const auto here = std::ranges::find(rows, this);
  // This row is missing from the list when it is itself hidden or disabled.
  if (here == rows.end()) return nullptr;
  const auto at = (here - rows.begin()) + direction;
  return at >= 0 && at < static_cast<std::ptrdiff_t>(rows.size()) ? rows[static_cast<std::size_t>(at)] : nullptr;
}

void ClickableRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (isOn_ && kind_ != Kind::choice) {
    QColor tint = ui::color(ui::ColorRole::accent, palette());
    tint.setAlphaF(0.15f);
    painter.setRenderHint(QPainter::Antialiasing);
    // The tint keeps to the card's rounded corners.
    if (const SettingsSection* owner = section()) {
      const QWidget* card = owner->card();
      QPainterPath shape;
      // The path is the whole card's outline in this row's coordinates, and painting is clipped to
      // the row. For a row 80 pixels below the card's top, the card's corner maps to y -80, so a
      // middle row gets a plain rectangle and only rows at the card's ends show rounded corners.
      // mapFrom needs the card to be an ancestor of the row.
      shape.addRoundedRect(QRectF(QRect(mapFrom(card, QPoint(0, 0)), card->size())), SettingsSection::cornerRadius,
                           SettingsSection::cornerRadius);
      painter.fillPath(shape, tint);
    } else {
      painter.fillRect(rect(), tint);
    }
  }
  if (hasFocus()) ui::paintFocusFrame(painter, this, rect().adjusted(2, 1, -2, -1));
}

void ClickableRow::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // The focus frame is drawn in paintEvent, so gaining or losing focus must ask for a repaint.
  update();
}

void ClickableRow::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

}  // namespace quellmar::settings
