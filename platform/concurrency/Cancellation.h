#pragma once

#include <asio/awaitable.hpp>

namespace quellmar::platform {

// Cooperative cancellation. A task is cancelled by its handle (Task::cancel) or,
// for an operation hopped onto a serial executor, by cancelling its caller; the
// request only sets a flag that the code below reads where it chooses to stop.
// A sleep in progress is the one wait a cancellation interrupts.

// Whether the task this coroutine runs in has been asked to stop.
asio::awaitable<bool> isCancelled();

// Throws Cancelled when the task this coroutine runs in has been asked to stop.
asio::awaitable<void> checkCancellation();

}  // namespace quellmar::platform
