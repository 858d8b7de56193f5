#include "desktop/ui/ShortcutListener.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "platform/concurrency/MainThread.h"

namespace quellmar {
namespace {

// An application event filter: swallows key presses and shortcut
// overrides (so no menu or control acts on them) and hands the presses on.
class KeyMonitor final : public QObject {
 public:
  explicit KeyMonitor(ShortcutListener::KeyHandler onKey) : onKey_(std::move(onKey)) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~KeyMonitor() override {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ShortcutOverride) {
      event->accept();
      return true;
    }
    if (event->type() != QEvent::KeyPress) return false;
    // A copy: the handler may stop the listener, and so destroy this filter.
    const auto onKey = onKey_;
    onKey(static_cast<const QKeyEvent&>(*event));
    return true;
  }

 private:
  ShortcutListener::KeyHandler onKey_;
};

}  // namespace

ShortcutListener& ShortcutListener::shared() {
  static ShortcutListener listener;
  return listener;
}

void ShortcutListener::own(const Uuid& owner, KeyHandler onKey, std::function<void()> onCancel) {
  platform::assertMainThread();
  owner_ = owner;
  onCancel_ = std::move(onCancel);
  monitor_ = std::make_unique<KeyMonitor>(std::move(onKey));
}

void ShortcutListener::release(const Uuid& token) {
  platform::assertMainThread();
  if (owner_ && *owner_ == token) stop();
}

void ShortcutListener::stop() {
  platform::assertMainThread();
  // Deleted later: stop may run inside the monitor's own handler.
  if (monitor_) monitor_.release()->deleteLater();
  owner_.reset();
  onCancel_ = nullptr;
}

}  // namespace quellmar
