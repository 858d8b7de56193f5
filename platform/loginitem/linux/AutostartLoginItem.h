#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/loginitem/LoginItemService.h"

namespace quellmar::platform {

// A login item as an XDG autostart entry "<app id>.desktop". Enabled: the
// user's autostart folder holds that file, not hidden, running this
// executable; or, without a user file, a system autostart folder does.
// An entry that is no regular file, or over 64 KB, reads as not enabled and
// is logged. Never requiresApproval; notFound while the executable has no
// stable path.
class AutostartLoginItem final : public LoginItemService {
 public:
  struct Folders {
    std::filesystem::path user;                 // $XDG_CONFIG_HOME/autostart
    std::vector<std::filesystem::path> system;  // <each of $XDG_CONFIG_DIRS>/autostart, first first
  };

  // The folders of the environment, read at every call.
  AutostartLoginItem(std::string appID, std::optional<std::filesystem::path> executable);
  AutostartLoginItem(std::string appID, std::optional<std::filesystem::path> executable, Folders folders);

  // The running application's, made on first use.
  static AutostartLoginItem& mainApp();

  int status() const override;
  // Writes the user's entry; refuses an executable path that an entry
  // cannot hold.
  std::expected<void, std::string> registerApp() override;
  // Removes the user's entry, or, when a system entry exists, writes one
  // that hides it.
  std::expected<void, std::string> unregisterApp() override;

 private:
  Folders folders() const;
  std::string fileName() const { return appID_ + ".desktop"; }
  // The entry is switched on and its Exec runs this executable.
  bool startsThisExecutable(const std::filesystem::path& entry) const;

  std::string appID_;
  std::optional<std::filesystem::path> executable_;
  std::optional<Folders> folders_;
};

}  // namespace quellmar::platform
