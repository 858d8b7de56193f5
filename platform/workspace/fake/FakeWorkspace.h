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

  void setFrontmost(std::optional<RunningApplication> application) { frontmost_ = std::move(application); }
  void activate(std::optional<RunningApplication> application);
  void setRootPosition(std::uint32_t window, Point position) { positions_[window] = position; }

  std::optional<RunningApplication> frontmostApplication() override { return frontmost_; }
  Subscription observeActivation(std::function<void(const std::optional<RunningApplication>&)> onActivate) override;
  std::optional<Point> rootPosition(std::uint32_t window) override;

 private:
  using Observers = std::map<int, std::function<void(const std::optional<RunningApplication>&)>>;
  std::optional<RunningApplication> frontmost_;
  std::map<std::uint32_t, Point> positions_;
  std::shared_ptr<Observers> observers_;
  int nextObserver_ = 0;
};

}  // namespace quellmar::platform
