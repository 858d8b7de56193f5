#include "platform/ui/Appearance.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace quellmar::ui {

namespace {

class AppearanceFollower;

// Tells the followers of a new desktop font: a widget with a font of its own
// hears nothing of it, and only the application is told.
class FontWatcher final : public QObject {
 public:
  static FontWatcher& instance() {
    static QPointer<FontWatcher> watcher;
    if (!watcher) watcher = new FontWatcher;
    return *watcher;
  }

  std::vector<AppearanceFollower*> followers;

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  FontWatcher() : QObject(qApp) { qApp->installEventFilter(this); }
};

// Owned by the widget it watches, so it ends with it.
class AppearanceFollower final : public QObject {
 public:
  AppearanceFollower(QWidget* widget, std::function<void()> apply) : QObject(widget), apply_(std::move(apply)) {
    widget->installEventFilter(this);
    FontWatcher::instance().followers.push_back(this);
    run();
  }
  ~AppearanceFollower() override { std::erase(FontWatcher::instance().followers, this); }

  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::PaletteChange:
      case QEvent::ApplicationPaletteChange:
      case QEvent::StyleChange:
        run();
        break;
      default:
        break;
    }
    return false;
  }

  void run() {
    // Setting the palette sends the widget the events watched here.
    if (applying_) return;
    applying_ = true;
    apply_();
    applying_ = false;
  }

 private:
  std::function<void()> apply_;
  bool applying_ = false;
};

bool FontWatcher::eventFilter(QObject* watched, QEvent* event) {
  if (watched == qApp && event->type() == QEvent::ApplicationFontChange) {
    const std::vector<AppearanceFollower*> now = followers;
    for (AppearanceFollower* follower : now)
      if (std::ranges::find(followers, follower) != followers.end()) follower->run();
  }
  return false;
}

}  // namespace

void followAppearance(QWidget* widget, std::function<void()> apply) { new AppearanceFollower(widget, std::move(apply)); }

void applyTextStyle(QWidget* widget, TextStyle style, ColorRole role, std::optional<QFont::Weight> weight) {
  QFont styled = font(style);
  if (weight) styled.setWeight(*weight);
  widget->setFont(styled);
  QPalette palette = widget->palette();
  // The palette the widget would have without its own colours.
  const QPalette inherited = widget->parentWidget() ? widget->parentWidget()->palette() : QGuiApplication::palette();
  const QColor text = color(role, inherited);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Text, text);
  widget->setPalette(palette);
}

void setTextStyle(QWidget* widget, TextStyle style, ColorRole role, std::optional<QFont::Weight> weight) {
  followAppearance(widget, [widget, style, role, weight] { applyTextStyle(widget, style, role, weight); });
}

}  // namespace quellmar::ui
