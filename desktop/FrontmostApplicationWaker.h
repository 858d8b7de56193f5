#pragma once

#include "platform/accessibility/Accessibility.h"
#include "platform/concurrency/Clock.h"
#include "platform/concurrency/Task.h"
#include "platform/observation/Subscription.h"
#include "platform/workspace/Workspace.h"

#include <asio/any_io_executor.hpp>

#include <chrono>
#include <optional>
#include <sys/types.h>

namespace quellmar::desktop {

// Wakes the application in front, and each one that comes to the front,
// while accessibility is allowed, as an assistive program's first look does, so that a browser
// showing its windows only (Chromium) shows its fields before the first
// correction in it has to wake it. One not yet on the accessibility bus (a
// program still starting) is asked again until it is, for a few seconds;
// the next application to come to the front ends that. Main thread only.
class FrontmostApplicationWaker {
 public:
  static constexpr std::chrono::milliseconds joinLimit{5000};
  static constexpr std::chrono::milliseconds joinStep{250};

  FrontmostApplicationWaker(asio::any_io_executor executor, platform::Accessibility& accessibility,
                            platform::Workspace& workspace, platform::Clock& clock, pid_t ownProcess);
  FrontmostApplicationWaker(const FrontmostApplicationWaker&) = delete;
  FrontmostApplicationWaker& operator=(const FrontmostApplicationWaker&) = delete;
  ~FrontmostApplicationWaker();

 private:
  std::optional<platform::Task<void>> waking_;
  platform::Subscription activation_;
};

}  // namespace quellmar::desktop
