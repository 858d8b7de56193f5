/*
 * Answers from values the test stored and calls observers synchronously inside activate(), so a
 * test can check the effects right after it returns.
 */
#include "platform/workspace/fake/FakeWorkspace.h"

namespace quellmar::platform {

FakeWorkspace::FakeWorkspace() : observers_(std::make_shared<Observers>()) {}
FakeWorkspace::~FakeWorkspace() = default;

void FakeWorkspace::activate(std::optional<RunningApplication> application) {
  frontmost_ = application;
  // Loops over a copy, so an observer may subscribe or unsubscribe while it is called. One removed
  // during the round is still called in it.
  const auto observers = *observers_;
  for (const auto& [id, observer] : observers) observer(application);
}

Subscription FakeWorkspace::observeActivation(
    std::function<void(const std::optional<RunningApplication>&)> onActivate) {
  const int id = nextObserver_++;
  observers_->emplace(id, std::move(onActivate));
  // Held weakly, so a subscription that outlives the workspace ends without touching the destroyed
  // map.
  std::weak_ptr observers = observers_;
  return Subscription([observers, id] {
    if (auto list = observers.lock()) list->erase(id);
  });
}

std::optional<Point> FakeWorkspace::rootPosition(std::uint32_t window) {
  auto found = positions_.find(window);
  if (found == positions_.end()) return std::nullopt;
  return found->second;
}

void FakeWorkspace::setWindowFrame(std::uint32_t window, std::optional<Rect> frame) {
  if (frame)
    frames_[window] = *frame;
  else
    frames_.erase(window);
}

std::optional<Rect> FakeWorkspace::windowFrame(std::uint32_t window) {
  auto found = frames_.find(window);
  if (found == frames_.end()) return std::nullopt;
  return found->second;
}

}  // namespace quellmar::platform
