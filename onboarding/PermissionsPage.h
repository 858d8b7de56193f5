#pragma once

#include <QWidget>

namespace quellmar {
class PermissionsModel;
class Preferences;
}  // namespace quellmar

namespace quellmar::onboarding {

class PermissionRow;

// The two things Quellmar needs before it corrects anything, each a row
// that follows the permissions model live: Accessibility, which the row's
// button asks for, and the on-device model, which needs a dictionary on
// this desktop and has no button.
class PermissionsPage final : public QWidget {
 public:
  PermissionsPage(PermissionsModel& permissions, const Preferences& preferences, QWidget* parent = nullptr);

  PermissionRow* accessibilityRow() const { return accessibility_; }
  PermissionRow* modelRow() const { return model_; }

 private:
  void showAccessibility();
  void showModel();

  PermissionsModel& permissions_;
  const Preferences& preferences_;
  PermissionRow* accessibility_;
  PermissionRow* model_;
};

}  // namespace quellmar::onboarding
