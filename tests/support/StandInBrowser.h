#pragma once

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace quellmar::testing {

// xdg-open replaced on PATH by a recorder of each link it is handed and of
// whether it was started with SIGTERM or SIGINT blocked.
class StandInBrowser {
 public:
  struct Opened {
    std::string link;
    bool terminationBlocked = false;  // SIGTERM or SIGINT
  };

  StandInBrowser() {
    std::ofstream(bin_.path() / "xdg-open")
        << "#!/bin/sh\n"
           "mask=$(sed -n 's/^SigBlk:[[:space:]]*//p' /proc/$$/status)\n"
           "printf '%s %s\\n' \"$mask\" \"$1\" >> \"" << record_.string() << "\"\n";
    std::filesystem::permissions(bin_.path() / "xdg-open", std::filesystem::perms::owner_all);
  }
  StandInBrowser(const StandInBrowser&) = delete;
  StandInBrowser& operator=(const StandInBrowser&) = delete;

  // The links opened so far, first first.
  std::vector<Opened> opened() const {
    std::vector<Opened> found;
    std::ifstream in(record_);
    std::string mask, link;
    while (in >> mask >> link) {
      const std::uint64_t bits = std::stoull(mask, nullptr, 16);
      const std::uint64_t termination = (1ull << (SIGTERM - 1)) | (1ull << (SIGINT - 1));
      found.push_back({link, (bits & termination) != 0});
    }
    return found;
  }

  // Waits up to `timeout` for `count` links to have been opened.
  std::vector<Opened> waitFor(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto found = opened();
    while (found.size() < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      found = opened();
    }
    return found;
  }

 private:
  TemporaryFolder bin_;
  std::filesystem::path record_ = bin_.path() / "opened";
  ScopedEnvironment path_{"PATH", bin_.path().string() + ":/usr/bin:/bin"};
};

}  // namespace quellmar::testing
