#pragma once

#include <QDialog>

#include <functional>
#include <memory>

#include "app/AccessibilityConsent.h"

class QPushButton;

namespace quellmar {

// The consent question as a small dialog: what switching on accessibility
// does, that applications started before may need a restart, and "Allow"
// or "Not Now". Made on its first showing and kept.
class AccessibilityConsentDialog final : public AccessibilityConsent {
 public:
  AccessibilityConsentDialog();
  ~AccessibilityConsentDialog() override;

  void present(std::function<void()> onAllow) override;

  // The dialog once shown; for tests and window placement.
  QDialog* dialog() const { return dialog_.get(); }

 private:
  void build();

  std::unique_ptr<QDialog> dialog_;
  std::function<void()> onAllow_;
};

}  // namespace quellmar
