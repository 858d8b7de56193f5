#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace quellmar::platform {

// What the user sees of an interactive update check: one window at a time,
// each replacing the one before. Main thread only; each reply is called at
// most once, on the main thread.
class UpdateUserDriver {
 public:
  enum class Choice { install, later };

  struct Found {
    std::string version;
    std::u16string notes;     // shown as plain text
    bool installable = true;  // false: this copy must be updated the way it was installed
  };

  UpdateUserDriver() = default;
  UpdateUserDriver(const UpdateUserDriver&) = delete;
  UpdateUserDriver& operator=(const UpdateUserDriver&) = delete;
  virtual ~UpdateUserDriver() = default;

  // A check runs; `cancel` stops it.
  virtual void showChecking(std::function<void()> cancel) = 0;
  virtual void showUpToDate(const std::string& runningVersion) = 0;
  // A newer version; the reply is Install or Later (always Later when it is
  // not installable).
  virtual void showUpdateFound(const Found& update, std::function<void(Choice)> reply) = 0;
  // Downloading, verifying and installing; `cancel` stops it.
  virtual void showInstalling(const std::string& version, std::function<void()> cancel) = 0;
  virtual void showDownloadProgress(std::uint64_t received, std::uint64_t total) = 0;
  // Installed; the reply tells whether to relaunch now.
  virtual void showInstalled(const std::string& version, std::function<void(bool relaunch)> reply) = 0;
  virtual void showError(const std::u16string& message) = 0;
  // Closes whatever the driver shows.
  virtual void dismiss() = 0;
};

}  // namespace quellmar::platform
