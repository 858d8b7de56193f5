#pragma once

#include <QAccessible>
#include <QWidget>

namespace quellmar::onboarding {

// A widget that reads to assistive technologies as one element: its
// accessible name in its role, with only its buttons as children. What it
// shows besides (texts, painted marks) is said by the name. Its buttons
// must be its own child widgets.
class SummaryElement : public QWidget {
  Q_OBJECT

 public:
  SummaryElement(QAccessible::Role role, QWidget* parent = nullptr);

  QAccessible::Role accessibleRole() const { return role_; }

 private:
  QAccessible::Role role_;
};

}  // namespace quellmar::onboarding
