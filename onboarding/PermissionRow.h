#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>

#include "onboarding/SummaryElement.h"

class QLabel;
class QSpacerItem;
class QVariantAnimation;

namespace quellmar::onboarding {

class ProminentButton;
class WarningNote;

// What a permission row shows: whether its permission is granted, why it
// is needed, and what the user can do about it.
struct PermissionRowState {
  std::string symbol;
  QString title;
  QString rationale;
  bool isSatisfied = false;
  // Asked for, and not granted yet.
  bool isWaiting = false;
  // The button's title; none: no button.
  std::optional<QString> actionTitle;
  // A warning under the rationale.
  std::optional<QString> note;
  // A permission is granted or not; something the desktop provides (the
  // on-device model) is ready or not.
  bool isPermission = true;

  friend bool operator==(const PermissionRowState&, const PermissionRowState&) = default;
};

// One permission in a card: its symbol, title and rationale, and a check
// mark once granted, else a spinner while waiting and its button. To
// assistive technologies it is one element, "<title>. Granted. <rationale>"
// ("Ready" for what is no permission),
// with the button as its only child. The row paints its symbol, check mark
// and spinner.
class PermissionRow final : public SummaryElement {
  Q_OBJECT

 public:
  explicit PermissionRow(QWidget* parent = nullptr);

  void setState(const PermissionRowState& state);
  const PermissionRowState& state() const { return state_; }

  // The button's action.
  std::function<void()> onAction;

  // The button, shown when the state has an action.
  ProminentButton* button() const { return button_; }
  bool isSpinning() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRectF accessoryRect() const;

  PermissionRowState state_;
  QSpacerItem* icon_;
  QLabel* title_;
  QLabel* rationale_;
  QSpacerItem* noteGap_;
  WarningNote* note_;
  QSpacerItem* accessory_;
  int markSide_ = 0;
  ProminentButton* button_;
  QVariantAnimation* spin_;
};

}  // namespace quellmar::onboarding
