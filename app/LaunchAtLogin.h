#pragma once

namespace quellmar {

// The application's login-item state, one case per status of the login-item
// service (raw 0 to 3, in this order); any other status reads as off.
enum class LaunchAtLogin { off, on, needsApproval, unavailable };

// The case of a raw service status.
LaunchAtLogin launchAtLoginFromStatus(int status);

}  // namespace quellmar
