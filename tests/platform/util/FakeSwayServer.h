#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/TemporaryFolder.h"
#include "platform/util/linux/SwayIpc.h"

namespace quellmar::testing {

// Speaks sway's IPC on a socket of its own, on a thread of its own: it
// records the commands it is sent and answers them as sway does, and sends
// events to the connections that subscribed to them.
class FakeSwayServer {
 public:
  FakeSwayServer();
  ~FakeSwayServer();
  FakeSwayServer(const FakeSwayServer&) = delete;
  FakeSwayServer& operator=(const FakeSwayServer&) = delete;

  std::string socketPath() const { return path_.string(); }

  // Commands that start with `prefix` fail with `error` from now on.
  void refuse(std::string prefix, std::string error);
  // Requests are read but never answered from now on.
  void stopAnswering();
  // Closes every connection, as sway does when it quits.
  void closeConnections();

  std::vector<std::string> commands() const;
  bool isSubscribed(platform::SwayEvent event) const;
  // Sends `body` as `event` to each connection subscribed to it.
  void sendEvent(platform::SwayEvent event, const nlohmann::json& body);
  // A binding event as sway sends it for a binding whose command is `command`.
  void runBinding(const std::string& command);

 private:
  struct Client {
    int fd = -1;
    std::string pending;
    std::set<std::uint32_t> events;
  };

  void serve(std::stop_token stop);
  void answer(Client& client, const platform::SwayFrame& frame);

  TemporaryFolder folder_;
  std::filesystem::path path_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  mutable std::mutex mutex_;
  std::vector<Client> clients_;
  std::vector<std::string> commands_;
  std::map<std::string, std::string> refusals_;
  bool answering_ = true;
  std::jthread thread_;
};

// Processes Qt events until `condition` holds or a few seconds passed;
// returns whether it held.
bool processEventsUntil(const std::function<bool()>& condition);

}  // namespace quellmar::testing
