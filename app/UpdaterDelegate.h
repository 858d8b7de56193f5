#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "platform/updates/Updater.h"

namespace quellmar {

// Hands the updater's findings to its UpdateController and tells the
// updater which channels this build may take. Main thread only.
class UpdaterDelegate final : public platform::UpdaterDelegate {
 public:
  explicit UpdaterDelegate(std::set<std::string> allowedChannels) : allowedChannels_(std::move(allowedChannels)) {}

  // The display version of a found update, or none when none was found.
  std::function<void(std::optional<std::string>)> onResult;

  void didFindValidUpdate(const platform::UpdateOffer& update) override {
    if (onResult) onResult(update.displayVersion);
  }
  void didNotFindUpdate() override {
    if (onResult) onResult(std::nullopt);
  }
  std::set<std::string> allowedChannels() const override { return allowedChannels_; }

 private:
  std::set<std::string> allowedChannels_;
};

}  // namespace quellmar
