#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/updates/UpdateUserDriver.h"

class QDialog;
class QDialogButtonBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;

namespace quellmar {

// The updater's own window: one small dialog whose content follows the
// check (checking, up to date, a new version with its notes, installing,
// installed, an error). It never blocks: every answer comes from a button,
// and closing the window counts as Later or Cancel.
class UpdateDialogs final : public platform::UpdateUserDriver {
 public:
  explicit UpdateDialogs(std::string runningVersion);
  ~UpdateDialogs() override;

  void showChecking(std::function<void()> cancel) override;
  void showUpToDate(const std::string& runningVersion) override;
  void showUpdateFound(const Found& update, std::function<void(Choice)> reply) override;
  void showInstalling(const std::string& version, std::function<void()> cancel) override;
  void showDownloadProgress(std::uint64_t received, std::uint64_t total) override;
  void showInstalled(const std::string& version, std::function<void(bool relaunch)> reply) override;
  void showError(const std::u16string& message) override;
  void dismiss() override;

  // The window, made on first use; for tests.
  QDialog* window() const;

 private:
  struct Button {
    QString text;
    bool isDefault;
    std::function<void()> action;
  };
  // Replaces the content; `onClose` runs when the user closes the window
  // instead of pressing a button.
  void present(const QString& title, const QString& body, std::vector<Button> buttons, std::function<void()> onClose);
  void ensureWindow();

  std::string runningVersion_;
  std::unique_ptr<QDialog> window_;
  QLabel* title_ = nullptr;
  QLabel* body_ = nullptr;
  QPlainTextEdit* notes_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
  std::function<void()> onClose_;
};

}  // namespace quellmar
