#pragma once

#include "platform/updates/Updater.h"

namespace quellmar::platform {

// An updater that counts what it is asked and reports what the test says.
class FakeUpdater final : public Updater {
 public:
  explicit FakeUpdater(UpdaterDelegate& delegate) : delegate_(delegate) {}

  void start() override { ++starts; }
  bool sessionInProgress() const override { return inProgress; }
  bool canCheckForUpdates() const override { return starts > 0 && !inProgress; }
  void checkForUpdateInformation() override { ++probes; }
  void checkForUpdates() override { ++interactiveChecks; }

  // Reports through the delegate as the real updater would.
  void reportFound(const std::string& version) { delegate_.didFindValidUpdate(UpdateOffer{.displayVersion = version}); }
  void reportNone() { delegate_.didNotFindUpdate(); }
  UpdaterDelegate& delegate() { return delegate_; }

  bool inProgress = false;
  int starts = 0;
  int probes = 0;
  int interactiveChecks = 0;

 private:
  UpdaterDelegate& delegate_;
};

}  // namespace quellmar::platform
