#pragma once

#include <asio/any_io_executor.hpp>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/concurrency/BlockingPool.h"
#include "platform/updates/InstallManifest.h"
#include "platform/updates/UpdateSigningKey.h"
#include "platform/updates/UpdateUserDriver.h"
#include "platform/updates/Updater.h"
#include "platform/updates/linux/InstallLocation.h"
#include "platform/updates/linux/UpdateFetch.h"

namespace quellmar::platform {

struct StandardUpdaterSetup {
  std::string feedURL;  // its signature is at the same address followed by ".sig"
  UpdateSigningKey key;
  InstallManifest running;                // this copy's version and build
  std::optional<InstallLocation> install;  // none: this copy is not replaced in place
  std::filesystem::path downloads;         // where archives are fetched to
  UpdateFetchLimits feedLimits{.maximumBytes = 1024 * 1024, .totalTimeout = std::chrono::seconds(30)};
  std::chrono::milliseconds archiveStallTimeout{std::chrono::seconds(30)};
  std::function<void(const std::filesystem::path& executable)> relaunch;
};

// The update framework over a signed feed: fetched over https, its detached
// Ed25519 signature checked over the exact bytes before it is parsed; an
// archive is installed only once its length and signature match, it unpacks
// safely beside the install, and it holds a newer build.
class StandardUpdater final : public Updater {
 public:
  StandardUpdater(StandardUpdaterSetup setup, UpdaterDelegate& delegate, UpdateUserDriver& driver,
                  asio::any_io_executor main, BlockingPool& blocking);
  ~StandardUpdater() override;

  void start() override;
  bool sessionInProgress() const override;
  bool canCheckForUpdates() const override;
  void checkForUpdateInformation() override;
  void checkForUpdates() override;

  // The setup of the application's own copy: the bundle's feed and key,
  // the running build, and its install when it is self-contained.
  static StandardUpdaterSetup applicationSetup(std::string feedURL, UpdateSigningKey key,
                                               std::function<void(const std::filesystem::path&)> relaunch);

  class Session;

 private:
  std::shared_ptr<Session> session_;
};

}  // namespace quellmar::platform
