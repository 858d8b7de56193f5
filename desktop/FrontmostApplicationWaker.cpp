/*
 * Keeps at most one uncancelled wake task, for the application in front. The constructor runs its
 * callback on the present front application, then hands the same callback to the workspace, so
 * each activation first cancels the task before it. The task asks through a new session each round
 * until the process is reached or the time limit has passed.
 */
#include "desktop/FrontmostApplicationWaker.h"

#include "platform/concurrency/MainThread.h"

namespace quellmar::desktop {

namespace {

// A wake in flight may outlive the waker; the accessibility layer and the
// clock outlive it.
asio::awaitable<void> wake(platform::Accessibility& accessibility, platform::Clock& clock, pid_t processID) {
  const bool allowed = co_await accessibility.isProcessTrusted();
  if (!allowed) co_return;
  // The limit is tested after each attempt, so one is made in any case; if the calls took no time,
  // 5000 ms in 250 ms steps would make 21.
  const auto deadline = clock.now() + FrontmostApplicationWaker::joinLimit;
  while (true) {
    auto session = accessibility.session(platform::Accessibility::messagingTimeout);
    const bool reached = co_await session->wake(processID);
    if (reached || clock.now() >= deadline) co_return;
    co_await clock.sleepFor(FrontmostApplicationWaker::joinStep);
  }
}

}  // namespace

FrontmostApplicationWaker::FrontmostApplicationWaker(asio::any_io_executor executor,
                                                     platform::Accessibility& accessibility,
                                                     platform::Workspace& workspace, platform::Clock& clock,
                                                     pid_t ownProcess) {
  platform::assertMainThread();
  auto wakeFront = [this, executor = std::move(executor), &accessibility, &clock,
                    ownProcess](const std::optional<platform::RunningApplication>& front) {
    if (waking_) waking_->cancel();
    waking_.reset();
    // No front application, or our own process, starts no task, but the earlier one has ended by
    // now.
    if (front && front->processID != ownProcess)
      waking_ = platform::spawn(executor, wake(accessibility, clock, front->processID));
  };
  // The application in front when Quellmar starts came there before it.
  wakeFront(workspace.frontmostApplication());
  activation_ = workspace.observeActivation(std::move(wakeFront));
}

FrontmostApplicationWaker::~FrontmostApplicationWaker() {
  // The callback holds `this`, so it is cut off before the members go.
  activation_.cancel();
  if (waking_) waking_->cancel();
}

}  // namespace quellmar::desktop
