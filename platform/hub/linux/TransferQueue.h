#pragma once

#include <cstddef>
#include <span>
#include <stop_token>

#include "platform/hub/linux/HttpExchange.h"

namespace quellmar::platform {

// Runs the exchanges on the calling thread, at most `maxAtOnce` at a time,
// completing each as it ends. The first exchange that throws ends all the
// others; a stop request ends them all at once with Cancelled.
void runTransfers(std::span<HttpExchange* const> exchanges, std::size_t maxAtOnce, const std::stop_token& stop);

}  // namespace quellmar::platform
