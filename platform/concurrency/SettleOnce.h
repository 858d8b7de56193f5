#pragma once

#include <mutex>

namespace quellmar::platform {

// A flag that parties racing to deliver one result share: only the first
// caller of settle() gets true and may deliver.
class SettleOnce {
 public:
  bool settle() {
    std::scoped_lock lock(mutex_);
    const bool wasSettled = hasSettled_;
    hasSettled_ = true;
    return !wasSettled;
  }

 private:
  std::mutex mutex_;
  bool hasSettled_ = false;
};

}  // namespace quellmar::platform
