#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/observation/Subscription.h"

class QSocketNotifier;

namespace quellmar::platform {

// The requests of sway's IPC that we send (its message types).
enum class SwayRequest : std::uint32_t {
  runCommand = 0,
  subscribe = 2,
  getTree = 4,
  getVersion = 7,
  getConfig = 9,
};

// The events of sway's IPC that can be subscribed to, by the name sway
// subscribes them with.
enum class SwayEvent : std::uint32_t {
  workspace = 0,
  window = 3,
  binding = 5,
  shutdown = 6,
};

// A connection to sway's IPC socket ($SWAYSOCK): requests on one socket,
// answered within replyLimit (sway answers at once, from its own loop);
// events on a second socket, handed to their handlers on the main thread as
// they come. Main thread only.
class SwayIpc {
 public:
  static constexpr auto replyLimit = std::chrono::milliseconds(500);

  // Fails, described, when the socket cannot be reached.
  static std::expected<std::unique_ptr<SwayIpc>, std::string> connect(const std::string& socketPath);
  ~SwayIpc();
  SwayIpc(const SwayIpc&) = delete;
  SwayIpc& operator=(const SwayIpc&) = delete;

  // The reply to `request`; an error when sway did not answer within
  // replyLimit or the connection is gone.
  std::expected<nlohmann::json, std::string> request(SwayRequest request, std::string_view payload = {});

  // Runs a sway command; the error is sway's own.
  std::expected<void, std::string> command(std::string_view command);

  // Hands every `event` to `handler` while the subscription lives; the
  // first handler of a kind subscribes to it.
  Subscription onEvent(SwayEvent event, std::function<void(const nlohmann::json&)> handler);

  // Told once when sway closes the event socket (it quit or restarted).
  Subscription onClosed(std::function<void()> handler);

  bool isConnected() const { return eventFd_ >= 0; }

 private:
  SwayIpc(std::string socketPath, int requestFd, int eventFd);
  bool subscribe(SwayEvent event);
  void readEvents();
  void close();

  std::string socketPath_;
  int requestFd_ = -1;
  int eventFd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::string pending_;
  std::uint64_t nextHandler_ = 1;
  std::multimap<SwayEvent, std::pair<std::uint64_t, std::function<void(const nlohmann::json&)>>> handlers_;
  std::vector<SwayEvent> subscribed_;
  std::map<std::uint64_t, std::function<void()>> closedHandlers_;
};

// The framing both directions use: "i3-ipc", the payload's length and the
// message type (native byte order), then the payload.
std::string swayFrame(std::uint32_t type, std::string_view payload);

struct SwayFrame {
  std::uint32_t type = 0;
  std::string payload;
};
// Takes the first whole frame off `buffer`; none while it is incomplete, and
// an error for bytes that are no frame.
std::expected<std::optional<SwayFrame>, std::string> takeSwayFrame(std::string& buffer);

}  // namespace quellmar::platform
