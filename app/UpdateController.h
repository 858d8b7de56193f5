#pragma once

#include <asio/any_io_executor.hpp>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "app/UpdaterDelegate.h"
#include "platform/concurrency/Clock.h"
#include "platform/concurrency/Task.h"
#include "platform/defaults/DefaultsValue.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/observation/Observable.h"
#include "platform/updates/UpdateSigningKey.h"
#include "platform/updates/UpdateUserDriver.h"
#include "platform/updates/Updater.h"

namespace quellmar {

// What an UpdateController runs on; the application's is standard().
struct UpdateEnvironment {
  // A stored time, as the defaults keep it.
  using Date = platform::DefaultsValue::Date;

  platform::UserDefaults& defaults;
  platform::Clock& clock;     // the probe loop's sleeps
  std::function<Date()> now;  // the time recorded under "lastUpdateCheck"
  asio::any_io_executor main;
  std::string shortVersion;  // the bundle's "CFBundleShortVersionString"
  std::function<std::unique_ptr<platform::Updater>(platform::UpdaterDelegate&)> makeUpdater;
};

// Finds out whether a newer version is published: drives the updater,
// whose own schedule never runs, with a daily background probe whose time
// it keeps in "lastUpdateCheck", and tells the rest of the application the
// version of a waiting update. Exists only when isConfigured(). Main thread.
class UpdateController {
 public:
  using Date = UpdateEnvironment::Date;

  explicit UpdateController(UpdateEnvironment environment);
  ~UpdateController();
  UpdateController(const UpdateController&) = delete;
  UpdateController& operator=(const UpdateController&) = delete;

  // Makes the platform's updater on the feed at `feedURL` signed with
  // `key`, showing its windows through `driver`.
  using MakeUpdater = std::function<std::unique_ptr<platform::Updater>(
      std::string feedURL, platform::UpdateSigningKey key, platform::UpdaterDelegate& delegate,
      platform::UpdateUserDriver& driver)>;

  // The application's controller: the updater `makeUpdater` makes on the
  // bundle's feed and key. Only when configured.
  static std::unique_ptr<UpdateController> forApplication(asio::any_io_executor main, platform::UserDefaults& defaults,
                                                          platform::UpdateUserDriver& driver,
                                                          const MakeUpdater& makeUpdater);

  // Whether the bundle names a feed and a valid 32-byte Ed25519 key. A key
  // of another form is logged once and counts as none.
  static bool isConfigured();
  static bool isConfigured(const nlohmann::json& info);

  // {"beta"} for a version that names itself a beta, else none.
  static std::set<std::string> allowedChannels(std::string_view shortVersion);

  // How long the probe loop sleeps before its next probe: 20 s when nothing
  // was probed yet or a day has passed since, else the rest of that day. A
  // probe time after `now` counts as `now`.
  static platform::Clock::Duration waitBeforeProbe(std::optional<Date> lastCheck, Date now);

  const platform::Observable<std::optional<std::string>>& availableUpdate() const { return availableUpdate_; }
  const platform::Observable<bool>& checksAutomatically() const { return checksAutomatically_; }
  const platform::Observable<std::optional<Date>>& lastCheck() const { return lastCheck_; }

  // The General page's switch: a change is stored; off stops the probes and
  // forgets the waiting update, on restarts them.
  void setChecksAutomatically(bool on);
  void startPolling();
  void setAvailableUpdate(std::optional<std::string> version);

  platform::Updater& updater() { return *updater_; }
  // The user-initiated check, with the updater's own windows.
  void checkForUpdates() { updater_->checkForUpdates(); }

 private:
  struct Life {
    UpdateController* controller;
  };
  static asio::awaitable<void> pollLoop(std::weak_ptr<Life> life, platform::Clock& clock);
  void probeIfIdle();

  UpdaterDelegate delegate_;
  std::optional<platform::Task<void>> pollTask_;
  UpdateEnvironment environment_;
  platform::Observable<std::optional<std::string>> availableUpdate_;
  platform::Observable<bool> checksAutomatically_;
  platform::Observable<std::optional<Date>> lastCheck_;
  std::unique_ptr<platform::Updater> updater_;
  std::shared_ptr<Life> life_;
};

}  // namespace quellmar
