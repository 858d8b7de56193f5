#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/systemmodel/SystemLanguageModel.h"

class QLabel;
class QPushButton;

namespace quellmar {
class PermissionsModel;
}

namespace quellmar::settings {

// What the banner says: a warning (orange) or a note (grey).
struct SetupBannerMessage {
  std::u16string text;
  bool isWarning = false;

  friend bool operator==(const SetupBannerMessage&, const SetupBannerMessage&) = default;
};

// Missing Accessibility access comes first and alone; then an unavailable
// on-device model, whichever back end is chosen, since readiness needs that
// model either way; none when nothing is missing.
std::optional<SetupBannerMessage> setupBannerMessage(bool isAccessibilityTrusted,
                                                     const platform::SystemLanguageModel::Availability& availability,
                                                     std::u16string_view availabilityText);

// The strip above every settings page that says why nothing works yet, with
// a button to the setup window, and a divider under it; takes no room while
// there is nothing to say. Follows the permissions as they change.
class SetupBanner : public QWidget {
  Q_OBJECT

 public:
  // `onSetUp` opens the setup window.
  SetupBanner(const PermissionsModel& permissions, std::function<void()> onSetUp, QWidget* parent = nullptr);

  const std::optional<SetupBannerMessage>& message() const { return message_; }
  QPushButton* setUpButton() const { return setUp_; }

 private:
  void refresh();
  void alignToButton();

  const PermissionsModel& permissions_;
  std::optional<SetupBannerMessage> message_;
  QWidget* strip_;
  QLabel* symbol_;
  QLabel* text_;
  QPushButton* setUp_;
};

}  // namespace quellmar::settings
