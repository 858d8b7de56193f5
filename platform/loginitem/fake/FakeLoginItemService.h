#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/loginitem/LoginItemService.h"

namespace quellmar::platform {

// A login-item service whose status the test sets; registering enables it
// and unregistering clears it, unless the test makes them fail.
class FakeLoginItemService final : public LoginItemService {
 public:
  int status() const override { return status_; }
  std::expected<void, std::string> registerApp() override;
  std::expected<void, std::string> unregisterApp() override;

  void setStatus(int status) { status_ = status; }
  // The status a successful registration leaves (requiresApproval, say).
  void setStatusAfterRegistering(int status) { statusAfterRegistering_ = status; }
  // Registering and unregistering fail with `error` from now on; none lets them succeed.
  void failWith(std::optional<std::string> error) { failure_ = std::move(error); }
  // "register" and "unregister", in the order called.
  const std::vector<std::string>& calls() const { return calls_; }

 private:
  int status_ = notRegistered;
  int statusAfterRegistering_ = enabled;
  std::optional<std::string> failure_;
  std::vector<std::string> calls_;
};

}  // namespace quellmar::platform
