#include "settings/SettingsWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

#include "app/AppModel.h"
#include "desktop/ui/ShortcutListener.h"
#include "platform/bundle/AppDisplayName.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Colors.h"
#include "platform/ui/QtString.h"
#include "platform/ui/Symbol.h"
#include "settings/SettingsPage.h"
#include "settings/SettingsSurface.h"
#include "settings/SetupBanner.h"

namespace quellmar::settings {

namespace {

// Room left on the work area for the window manager's frame before the
// window has one to measure.
constexpr int frameAllowance = 48;
constexpr qreal toolbarIconSize = 22;

QString qString(std::string_view text) { return ui::toQString(text); }

// A page with its banner: always the page width, and at least as high as
// its content needs at that width (a wrapping label alone would ask for the
// height it needs when squeezed).
class PageRoot final : public QWidget {
 public:
  PageRoot() { setFixedWidth(SettingsSurface::pageWidth); }

  QSize minimumSizeHint() const override { return {SettingsSurface::pageWidth, neededHeight()}; }
  QSize sizeHint() const override { return minimumSizeHint(); }

 private:
  int neededHeight() const {
    return hasHeightForWidth() ? heightForWidth(SettingsSurface::pageWidth) : QWidget::sizeHint().height();
  }
};

}  // namespace

SettingsWindow::SettingsWindow(SettingsSources& sources, SettingsTab selected)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      sources_(sources), selected_(selected), toolBar_(new QToolBar(this)), tabs_(new QActionGroup(this)),
      stack_(new QStackedWidget(this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(toolBar_);
  column->addWidget(stack_);

  toolBar_->setMovable(false);
  toolBar_->setFloatable(false);
  toolBar_->setContextMenuPolicy(Qt::PreventContextMenu);
  toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  toolBar_->setIconSize(QSize(toolbarIconSize, toolbarIconSize));
  tabs_->setExclusive(true);
  for (SettingsTab tab : allCases<SettingsTab>()) {
    QAction* action = toolBar_->addAction(qString(title(tab)));
    action->setObjectName(qString(rawValue(tab)));
    action->setCheckable(true);
    action->setActionGroup(tabs_);
    connect(action, &QAction::triggered, this, [this, tab] { select(tab); });
    // The toolbar's own buttons take no focus; the keyboard reaches them here.
    QWidget* button = toolBar_->widgetForAction(action);
    button->setFocusPolicy(Qt::TabFocus);
    button->setAccessibleName(qString(title(tab)));
  }
  ui::followAppearance(toolBar_, [this] {
    const QColor tint = ui::color(ui::ColorRole::primary, toolBar_->palette());
    for (SettingsTab tab : allCases<SettingsTab>()) {
      QPixmap symbol = ui::symbolPixmap(symbolName(tab), tint, {toolbarIconSize, toolbarIconSize}, devicePixelRatioF());
      tabAction(tab)->setIcon(QIcon(symbol));
    }
  });

  const auto onKeys = [this](const QKeySequence& keys, auto then) {
    auto* shortcut = new QShortcut(keys, this);
    connect(shortcut, &QShortcut::activated, this, then);
  };
  onKeys(QKeySequence(Qt::CTRL | Qt::Key_Tab), [this] { selectNeighbour(1); });
  onKeys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), [this] { selectNeighbour(-1); });
  onKeys(QKeySequence(Qt::CTRL | Qt::Key_PageDown), [this] { selectNeighbour(1); });
  onKeys(QKeySequence(Qt::CTRL | Qt::Key_PageUp), [this] { selectNeighbour(-1); });
  onKeys(QKeySequence::Close, [this] { close(); });

  select(selected_);
  const QRect area = screen()->availableGeometry();
  move(area.center() - QPoint(width() / 2, (height() + frameAllowance) / 2));
}

SettingsWindow::~SettingsWindow() {
  // The native window goes only in QWidget's destructor, after this one:
  // its events must not reach what is gone by then.
  if (QWindow* handle = windowHandle()) handle->removeEventFilter(this);
}

void SettingsWindow::select(SettingsTab tab) {
  selected_ = tab;
  // Task lists find windows by title: the application's name comes first.
  setWindowTitle(QStringLiteral("%1 Settings – %2").arg(ui::toQString(platform::appDisplayName()), qString(title(tab))));
  tabAction(tab)->setChecked(true);
  // A focus in the tab row follows the selection: no other tab stays lit.
  if (QWidget* focused = QApplication::focusWidget(); focused && focused->parentWidget() == toolBar_)
    toolBar_->widgetForAction(tabAction(tab))->setFocus(Qt::OtherFocusReason);
  const auto built = pages_.find(tab);
  const Page& page = built != pages_.end() ? built->second : makePage(tab);
  stack_->setCurrentWidget(page.area);
  fitWindow(contentHeight(tab));
}

const SettingsWindow::Page& SettingsWindow::makePage(SettingsTab tab) {
  auto* area = new QScrollArea(stack_);
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setWidgetResizable(true);
  // The window decides the height; a short page needs no scroll area's minimum.
  area->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
  auto* root = new PageRoot;
  auto* column = new QVBoxLayout(root);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new SetupBanner(sources_.model.permissions(), sources_.showOnboarding, root));
  QWidget* content = settingsPage(tab, sources_, root);
  column->addWidget(content);
  // In a window taller than the page, the page stays at the top.
  column->addStretch();
  area->setWidget(root);
  root->installEventFilter(this);
  stack_->addWidget(area);
  return pages_.emplace(tab, Page{area, root, content}).first->second;
}

QWidget* SettingsWindow::page(SettingsTab tab) const {
  const auto found = pages_.find(tab);
  return found == pages_.end() ? nullptr : found->second.content;
}

QScrollArea* SettingsWindow::pageArea(SettingsTab tab) const {
  const auto found = pages_.find(tab);
  return found == pages_.end() ? nullptr : found->second.area;
}

QAction* SettingsWindow::tabAction(SettingsTab tab) const {
  return tabs_->actions().at(static_cast<qsizetype>(tab));
}

qreal SettingsWindow::contentHeight(SettingsTab tab) const {
  const auto found = pages_.find(tab);
  if (found == pages_.end()) return 0;
  return found->second.root->sizeHint().height();
}

QMargins SettingsWindow::frameMargins() const {
  return windowHandle() ? windowHandle()->frameMargins() : QMargins();
}

int SettingsWindow::frameHeight() const {
  const QMargins frame = frameMargins();
  const int measured = frame.top() + frame.bottom();
  return measured > 0 ? measured : frameAllowance;
}

int SettingsWindow::tallestHeight() const {
  return static_cast<int>(std::floor(screen()->availableGeometry().height() * tallestShare)) - frameHeight();
}

void SettingsWindow::fitWindow(qreal height) {
  if (height <= 0) return;
  const qreal wanted = toolBar_->sizeHint().height() + height;
  const qreal room = tallestHeight();
  const qreal target = std::min(wanted, room);
  // A page that scrolls keeps its width beside the scroll bar.
  const int scrollBar = wanted > room ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) : 0;
  setFixedWidth(SettingsSurface::pageWidth + scrollBar);
  if (std::abs(target - this->height()) <= 0.5) return;
  // Resizing keeps the top-left corner where it is: the window grows and
  // shrinks downwards, unless its bottom would leave the work area; then it
  // moves up just enough to keep every control on the screen.
  setFixedHeight(static_cast<int>(std::ceil(target)));
  keepOnScreen();
}

void SettingsWindow::keepOnScreen() {
  // Shown but not yet framed, the window would take a move as its inside's
  // and put its title bar above the screen: wait for the frame. It comes
  // without a move (the window manager puts it around the window where it
  // is) and is known by the time the window shows.
  const QMargins frame = frameMargins();
  keepOnScreenWhenFramed_ = isVisible() && frame.isNull();
  if (keepOnScreenWhenFramed_) {
    windowHandle()->installEventFilter(this);
    return;
  }
  const QRect area = screen()->availableGeometry();
  const int top = geometry().y() - frame.top();
  // A height just set may not have reached the window manager yet, whose
  // reports still carry the last one it applied.
  const int wantedHeight = std::max(height(), minimumHeight());
  const int overflow = top + frameHeight() + wantedHeight - (area.y() + area.height());
  if (overflow <= 0) return;
  // A move by the difference: QWidget::pos() and move() agree on the frame
  // even where it is out of date.
  const int up = top - std::max(area.y(), top - overflow);
  move(pos() - QPoint(0, up));
}

void SettingsWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // The window manager's frame has come: the window is placed by it now.
  if (keepOnScreenWhenFramed_) keepOnScreen();
}

void SettingsWindow::contentHeightChanged(SettingsTab tab) {
  fitQueued_ = false;
  if (tab != selected_) return;
  fitWindow(contentHeight(tab));
  // A page that has just come to scroll would show its top: the control
  // the user is at stays in view once the new height is laid out.
  QMetaObject::invokeMethod(this, [this, tab] {
    const auto page = pages_.find(tab);
    QWidget* focused = QApplication::focusWidget();
    if (tab == selected_ && page != pages_.end() && focused && page->second.root->isAncestorOf(focused))
      page->second.area->ensureWidgetVisible(focused);
  }, Qt::QueuedConnection);
}

bool SettingsWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Expose) {
    if (watched == windowHandle() && keepOnScreenWhenFramed_) keepOnScreen();
    return false;
  }
  // A page's layout asks to be redone when something in it grows, shrinks,
  // comes or goes; the window follows once the layout has settled.
  if (event->type() == QEvent::LayoutRequest && pages_.contains(selected_) && watched == pages_.at(selected_).root &&
      !fitQueued_) {
    fitQueued_ = true;
    QMetaObject::invokeMethod(this, [this, tab = selected_] { contentHeightChanged(tab); }, Qt::QueuedConnection);
  }
  return QWidget::eventFilter(watched, event);
}

void SettingsWindow::selectNeighbour(int step) {
  constexpr int count = static_cast<int>(allCases<SettingsTab>().size());
  const int next = (static_cast<int>(selected_) + step + count) % count;
  select(static_cast<SettingsTab>(next));
}

void SettingsWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A change made in another program shows as soon as the user comes back.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    sources_.model.preferences().refreshLaunchAtLogin();
    (void)sources_.model.permissions().refresh();
  }
}

void SettingsWindow::closeEvent(QCloseEvent* event) {
  // A recording in any page ends, and the shared key listener is let go.
  auto& listener = ShortcutListener::shared();
  const std::function<void()> cancel = listener.onCancel();
  listener.stop();
  if (cancel) cancel();
  QWidget::closeEvent(event);
}

}  // namespace quellmar::settings
