#pragma once

#include <QWidget>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <functional>
#include <memory>
#include <optional>

#include "onboarding/OnboardingSources.h"
#include "platform/concurrency/Task.h"

namespace quellmar {
class PermissionsModel;
class Preferences;
}  // namespace quellmar

namespace quellmar::onboarding {

class PermissionRow;

// The two things Quellmar needs before it corrects anything, each a row
// that follows the permissions model live: Accessibility, which the row's
// button asks for and whose note names the step left when the button
// cannot mend it, and the on-device model, which needs a dictionary on
// this desktop and has no button. On Wayland a third row tells which
// overlay the desktop gets, and on GNOME offers the extension it needs.
class PermissionsPage final : public QWidget {
 public:
  // Whether the session has an accessibility service to switch on.
  using ServiceCheck = std::function<asio::awaitable<bool>()>;

  PermissionsPage(PermissionsModel& permissions, const Preferences& preferences, asio::any_io_executor mainExecutor,
                  const ServiceCheck& hasAccessibilityService, const platform::SessionCapabilities& session,
                  std::optional<ShellExtensionOffer> shellExtension, QWidget* parent = nullptr);
  ~PermissionsPage() override;

  PermissionRow* accessibilityRow() const { return accessibility_; }
  PermissionRow* modelRow() const { return model_; }
  // None outside Wayland.
  PermissionRow* overlayRow() const { return overlay_; }

 private:
  void showAccessibility();
  void showModel();
  void showOverlay();
  void installShellExtension();
  // The step the user has left to take for Accessibility, if the button
  // cannot take it.
  std::optional<QString> stepLeft() const;

  PermissionsModel& permissions_;
  const Preferences& preferences_;
  PermissionRow* accessibility_;
  PermissionRow* model_;
  PermissionRow* overlay_ = nullptr;
  platform::CapabilityChoice overlayChoice_;
  std::optional<ShellExtensionOffer> shellExtension_;
  // Why the last install failed.
  std::optional<QString> installFailure_;
  // Asked when the page is made; none until answered.
  std::optional<bool> hasService_;
  std::optional<platform::Task<void>> serviceCheck_;
};

}  // namespace quellmar::onboarding
