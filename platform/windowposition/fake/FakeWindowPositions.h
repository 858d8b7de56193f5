/*
 * Stands in for a compositor in tests, answering at once from a stored window and counting the
 * questions.
 */
#pragma once

#include "platform/windowposition/WindowPositions.h"

namespace quellmar::platform {

// A compositor whose focused window the test sets.
class FakeWindowPositions final : public WindowPositions {
 public:
  void setFrontWindow(std::optional<FrontWindow> window) { front_ = window; }
  int questions() const { return questions_; }

  asio::awaitable<std::optional<FrontWindow>> frontWindow() override {
    // An asio awaitable starts when awaited, so a call alone is not counted.
    ++questions_;
    co_return front_;
  }

 private:
  std::optional<FrontWindow> front_;
  int questions_ = 0;
};

}  // namespace quellmar::platform
