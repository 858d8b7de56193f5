/*
 * Notes each call before looking at the set failure, so failed attempts show up in calls() too,
 * while the status changes only on success.
 */
#include "platform/loginitem/fake/FakeLoginItemService.h"

namespace quellmar::platform {

std::expected<void, std::string> FakeLoginItemService::registerApp() {
  calls_.push_back("register");
  if (failure_) return std::unexpected(*failure_);
  status_ = statusAfterRegistering_;
  return {};
}

std::expected<void, std::string> FakeLoginItemService::unregisterApp() {
  calls_.push_back("unregister");
  if (failure_) return std::unexpected(*failure_);
  status_ = notRegistered;
  return {};
}

}  // namespace quellmar::platform
