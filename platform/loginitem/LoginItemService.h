#pragma once

#include <expected>
#include <string>

namespace quellmar::platform {

// Starting the application when the user logs in.
class LoginItemService {
 public:
  // The raw statuses of status(); any other value counts as notRegistered.
  enum Status : int { notRegistered = 0, enabled = 1, requiresApproval = 2, notFound = 3 };

  LoginItemService() = default;
  LoginItemService(const LoginItemService&) = delete;
  LoginItemService& operator=(const LoginItemService&) = delete;
  virtual ~LoginItemService() = default;

  // Read afresh on every call.
  virtual int status() const = 0;
  // Blocking; the error says why nothing changed.
  virtual std::expected<void, std::string> registerApp() = 0;
  virtual std::expected<void, std::string> unregisterApp() = 0;
};

}  // namespace quellmar::platform
