#include "platform/concurrency/linux/QtEventLoop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <mutex>
#include <stdexcept>

namespace quellmar::platform {

namespace {

QEvent::Type functionEventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

class FunctionEvent final : public QEvent {
 public:
  explicit FunctionEvent(std::move_only_function<void()> function)
      : QEvent(functionEventType()), function_(std::move(function)) {}
  void run() { std::move(function_)(); }

 private:
  std::move_only_function<void()> function_;
};

class Receiver final : public QObject {
 public:
  bool event(QEvent* event) override {
    if (event->type() != functionEventType()) return QObject::event(event);
    static_cast<FunctionEvent*>(event)->run();
    return true;
  }
};

}  // namespace

// The receiver, guarded so that a post racing the loop's end either reaches
// a live receiver or is dropped.
struct QtEventLoop::Target {
  std::mutex mutex;
  Receiver* receiver = nullptr;
};

QtEventLoop::QtEventLoop() : target_(std::make_shared<Target>()), context_(std::make_unique<asio::execution_context>()) {
  if (!QCoreApplication::instance()) throw std::logic_error("QtEventLoop needs a QCoreApplication");
  target_->receiver = new Receiver;
}

QtEventLoop::~QtEventLoop() {
  Receiver* receiver = nullptr;
  {
    std::scoped_lock lock(target_->mutex);
    receiver = std::exchange(target_->receiver, nullptr);
  }
  // Deleting the receiver deletes its queued events with their functions,
  // which may hold strands and timers of the context: it goes first. Posts
  // from the timers' thread while it stops are dropped from here on.
  delete receiver;
  context_.reset();
}

void QtEventLoop::post(std::move_only_function<void()> function) {
  std::scoped_lock lock(target_->mutex);
  if (!target_->receiver) return;
  QCoreApplication::postEvent(target_->receiver, new FunctionEvent(std::move(function)));
}

asio::execution_context& QtEventLoop::context() { return *context_; }

}  // namespace quellmar::platform
