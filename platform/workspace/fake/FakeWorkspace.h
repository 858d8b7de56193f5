/*
 * Stands in for the desktop with plain stored values: setters write them and the overridden
 * questions read them back. Windows that were never given a position or frame answer none.
 * Observers live in a shared map that their subscriptions refer to weakly.
 */
#pragma once

#include "platform/workspace/Workspace.h"

#include <map>
#include <memory>

namespace quellmar::platform {

// A workspace whose frontmost application the test sets; activate() also
// tells the observers.
class FakeWorkspace final : public Workspace {
 public:
  FakeWorkspace();
  ~FakeWorkspace() override;

  // Changes the answer silently; use activate() when the observers should hear of it.
  void setFrontmost(std::optional<RunningApplication> application) { frontmost_ = std::move(application); }
  // Calls the observers even when the process is the same as before.
  void activate(std::optional<RunningApplication> application);
  void setRootPosition(std::uint32_t window, Point position) { positions_[window] = position; }
  // None forgets the window's frame.
  void setWindowFrame(std::uint32_t window, std::optional<Rect> frame);
  void setWorkArea(std::optional<Rect> area) { workArea_ = area; }

  std::optional<RunningApplication> frontmostApplication() override { return frontmost_; }
  Subscription observeActivation(std::function<void(const std::optional<RunningApplication>&)> onActivate) override;
  std::optional<Point> rootPosition(std::uint32_t window) override;
  std::optional<Rect> windowFrame(std::uint32_t window) override;
  std::optional<Rect> workArea() override { return workArea_; }

 private:
  using Observers = std::map<int, std::function<void(const std::optional<RunningApplication>&)>>;
  std::optional<RunningApplication> frontmost_;
  std::map<std::uint32_t, Point> positions_;
  std::map<std::uint32_t, Rect> frames_;
  std::optional<Rect> workArea_;
  std::shared_ptr<Observers> observers_;
  // Counts up and is not reused, so an old subscription cannot erase a newer observer.
  int nextObserver_ = 0;
};

}  // namespace quellmar::platform
