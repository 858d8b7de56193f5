#pragma once

#include <chrono>

#include "platform/concurrency/BlockingPool.h"

namespace quellmar {

// The last step of main, after the toolkit's teardown: asks every load,
// download and generation on `blocking` to stop and gives them `patience`
// to return. When they have, the process ends normally with `status`;
// otherwise it ends at once, since joining a thread that is still in a
// blocking call would hold the quit up for as long as that call lasts.
// Every setting is stored when it is assigned, so nothing is lost.
int endProcess(int status, platform::BlockingPool& blocking, std::chrono::milliseconds patience);

}  // namespace quellmar
