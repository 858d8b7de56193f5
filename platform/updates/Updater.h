#pragma once

#include <set>
#include <string>

#include "platform/updates/UpdateOffer.h"

namespace quellmar::platform {

// Receives what an updater finds, on the main thread.
class UpdaterDelegate {
 public:
  virtual ~UpdaterDelegate() = default;
  virtual void didFindValidUpdate(const UpdateOffer& update) = 0;
  virtual void didNotFindUpdate() = 0;
  // The channels besides the default one that a check may offer.
  virtual std::set<std::string> allowedChannels() const = 0;
};

// The update framework the application drives. It never checks or
// downloads on a schedule of its own. Main thread only.
class Updater {
 public:
  Updater() = default;
  Updater(const Updater&) = delete;
  Updater& operator=(const Updater&) = delete;
  virtual ~Updater() = default;

  // Makes the updater ready for probes and checks; nothing runs before.
  virtual void start() = 0;
  // True while a check, a download or an install runs.
  virtual bool sessionInProgress() const = 0;
  // Whether a user-initiated check can start now.
  virtual bool canCheckForUpdates() const = 0;
  // The silent probe: no window; reports a found update or none through the
  // delegate, and nothing when it fails.
  virtual void checkForUpdateInformation() = 0;
  // The user-initiated check with the updater's own windows; its result
  // also reaches the delegate.
  virtual void checkForUpdates() = 0;
};

}  // namespace quellmar::platform
