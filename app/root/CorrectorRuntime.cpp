/*
 * Hands out the one runtime of the process, built on first use, and from it the executors, clock
 * and loaders a local model corrector runs with.
 */
#include "app/root/CorrectorRuntime.h"

#include "platform/hub/linux/CurlHubClient.h"

namespace quellmar {

CorrectorRuntime& CorrectorRuntime::shared() {
  static CorrectorRuntime runtime;
  return runtime;
}

LocalModelCorrector::Runtime CorrectorRuntime::localModelRuntime() {
  return {pool_.executor(), clock_, pool_.blocking(), loader_, tokenizers_,
          [] { return platform::makeHubClient(platform::HubSettings::fromEnvironment()); }};
}

}  // namespace quellmar
