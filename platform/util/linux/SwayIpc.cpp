/*
 * Talks to sway over two sockets: one where request() sends a frame and blocks the main thread for
 * its reply, and one where events are read when Qt's notifier reports data. swayFrame and
 * takeSwayFrame build frames and cut them from a byte buffer for both. A request that runs out of
 * time gives up its socket, and the next one opens another; once the event socket is closed,
 * requests fail for good. onEvent subscribes to a kind of event once, and readEvents finds the
 * handlers by their ids.
 */
#include "platform/util/linux/SwayIpc.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/concurrency/MainThread.h"

namespace quellmar::platform {
namespace {

constexpr std::string_view magic = "i3-ipc";
// 6 bytes of magic, 4 of length and 4 of type: 14.
constexpr std::size_t headerBytes = magic.size() + 8;
// Set in the type of a frame that carries an event: a window event (3) arrives as 0x80000003.
constexpr std::uint32_t eventBit = 0x80000000u;
// sway refuses payloads above 4 MB; a tree of many windows stays far below.
constexpr std::uint32_t largestPayload = 16u << 20;

constexpr std::string_view eventName(SwayEvent event) {
  switch (event) {
    case SwayEvent::workspace: return "workspace";
    case SwayEvent::window: return "window";
    case SwayEvent::binding: return "binding";
    case SwayEvent::shutdown: return "shutdown";
  }
  return "";
}

std::expected<int, std::string> openSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty()) return std::unexpected("SWAYSOCK is not set");
  // ">=" keeps a byte for the closing NUL, which the zeroed address already holds: an array of 108
  // bytes takes a path of at most 107.
  if (path.size() >= sizeof(address.sun_path)) return std::unexpected("the IPC socket's path is too long: " + path);
  std::memcpy(address.sun_path, path.data(), path.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(std::string("no socket: ") + std::strerror(errno));
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    // Read before close(), which may change errno.
    const std::string error = std::strerror(errno);
    ::close(fd);
    return std::unexpected("cannot reach sway's IPC socket " + path + ": " + error);
  }
  return fd;
}

bool sendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // The socket may take only part of the bytes, so the loop sends the rest. MSG_NOSIGNAL makes a
    // closed peer an error here instead of a SIGPIPE that would end the process.
    const auto sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

}  // namespace

std::string swayFrame(std::uint32_t type, std::string_view payload) {
  std::string frame(magic);
  const auto length = static_cast<std::uint32_t>(payload.size());
  frame.append(reinterpret_cast<const char*>(&length), 4);
  frame.append(reinterpret_cast<const char*>(&type), 4);
  frame.append(payload);
  return frame;
}

std::expected<std::optional<SwayFrame>, std::string> takeSwayFrame(std::string& buffer) {
  // Too few bytes leave the buffer as it is, so the caller can append more and ask again.
  if (buffer.size() < headerBytes) return std::optional<SwayFrame>();
  if (std::string_view(buffer).substr(0, magic.size()) != magic) return std::unexpected("not an IPC frame");
  std::uint32_t length = 0;
  std::uint32_t type = 0;
  std::memcpy(&length, buffer.data() + magic.size(), 4);
  std::memcpy(&type, buffer.data() + magic.size() + 4, 4);
  // Checked as soon as the header is in, so the caller does not gather a payload of that size
  // first.
  if (length > largestPayload) return std::unexpected("an IPC frame of " + std::to_string(length) + " bytes");
  if (buffer.size() < headerBytes + length) return std::optional<SwayFrame>();
  SwayFrame frame{type, buffer.substr(headerBytes, length)};
  // Bytes after the frame stay, as they may begin the next one.
  buffer.erase(0, headerBytes + length);
  return frame;
}

std::expected<std::unique_ptr<SwayIpc>, std::string> SwayIpc::connect(const std::string& socketPath) {
  assertMainThread();
  auto requests = openSocket(socketPath);
  if (!requests) return std::unexpected(requests.error());
  auto events = openSocket(socketPath);
  // No SwayIpc owns the first socket yet, so it is closed by hand.
  if (!events) {
    ::close(*requests);
    return std::unexpected(events.error());
  }
  ::fcntl(*events, F_SETFL, ::fcntl(*events, F_GETFL) | O_NONBLOCK);
  // From here on the destructor closes both sockets, also when the version request below fails.
  std::unique_ptr<SwayIpc> ipc(new SwayIpc(socketPath, *requests, *events));
  // A socket that accepts connections need not be answered; a first request shows that sway
  // replies.
  if (!ipc->request(SwayRequest::getVersion)) return std::unexpected("sway's IPC socket does not answer: " + socketPath);
  return ipc;
}

SwayIpc::SwayIpc(std::string socketPath, int requestFd, int eventFd)
    : socketPath_(std::move(socketPath)),
      requestFd_(requestFd),
      eventFd_(eventFd),
      notifier_(std::make_unique<QSocketNotifier>(eventFd, QSocketNotifier::Read)) {
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
}

SwayIpc::~SwayIpc() {
  // The notifier watches eventFd_, so it has to go before the descriptor is closed.
  notifier_.reset();
  if (eventFd_ >= 0) ::close(eventFd_);
  if (requestFd_ >= 0) ::close(requestFd_);
}

std::expected<nlohmann::json, std::string> SwayIpc::request(SwayRequest request, std::string_view payload) {
  assertMainThread();
  if (eventFd_ < 0) return std::unexpected("the connection to sway is closed");
  // A request that ran out of time left its reply under way: the next one
  // starts on a connection of its own.
  if (requestFd_ < 0) {
    auto reopened = openSocket(socketPath_);
    if (!reopened) return std::unexpected(reopened.error());
    requestFd_ = *reopened;
  }
  const auto type = static_cast<std::uint32_t>(request);
  if (!sendAll(requestFd_, swayFrame(type, payload))) return std::unexpected("sway closed the connection");
  // One deadline for the whole reply, however many pieces it comes in.
  const auto deadline = std::chrono::steady_clock::now() + replyLimit;
  std::string buffer;
  for (;;) {
    auto frame = takeSwayFrame(buffer);
    if (!frame) return std::unexpected(frame.error());
    // A frame of another type is skipped and the buffer looked at again before more is read.
    if (*frame && (*frame)->type == type) {
      auto reply = nlohmann::json::parse((*frame)->payload, nullptr, false);
      if (reply.is_discarded()) return std::unexpected("sway's reply is not JSON");
      return reply;
    }
    if (*frame) continue;
    // Rounded up, so that 0.4 ms left waits 1 ms instead of counting as time run out.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{requestFd_, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    if (polled < 0 && errno == EINTR) continue;
    // The late reply would otherwise be taken for the answer to a later request of the same type,
    // so the socket is given up.
    if (polled == 0) {
      ::close(std::exchange(requestFd_, -1));
      return std::unexpected("sway did not answer within " + std::to_string(replyLimit.count()) + " ms");
    }
    char chunk[16384];
    const auto got = ::recv(requestFd_, chunk, sizeof(chunk), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ::close(std::exchange(requestFd_, -1));
      return std::unexpected("sway closed the connection");
    }
    buffer.append(chunk, static_cast<std::size_t>(got));
  }
}

std::expected<void, std::string> SwayIpc::command(std::string_view command) {
  auto reply = request(SwayRequest::runCommand, command);
  if (!reply) return std::unexpected(reply.error());
  if (!reply->is_array() || reply->empty()) return std::unexpected("sway's reply holds no result");
  // One string may hold several commands, and sway gives a result for each; the first that failed
  // decides the error.
  for (const auto& result : *reply) {
    if (result.value("success", false)) continue;
    return std::unexpected(result.value("error", std::string("refused")));
  }
  return {};
}

bool SwayIpc::subscribe(SwayEvent event) {
  if (std::ranges::find(subscribed_, event) != subscribed_.end()) return true;
  if (eventFd_ < 0) return false;
  const nlohmann::json names = {std::string(eventName(event))};
  // The reply comes on the event socket, among the events, and is skipped there.
  if (!sendAll(eventFd_, swayFrame(static_cast<std::uint32_t>(SwayRequest::subscribe), names.dump()))) return false;
  // Noted only after the send, so that a failed one is tried again by the next onEvent() of this
  // kind.
  subscribed_.push_back(event);
  return true;
}

Subscription SwayIpc::onEvent(SwayEvent event, std::function<void(const nlohmann::json&)> handler) {
  assertMainThread();
  subscribe(event);
  // Event and close handlers draw from one counter, so an id names a single handler and its
  // subscription can remove just that one.
  const auto id = nextHandler_++;
  handlers_.emplace(event, std::pair(id, std::move(handler)));
  return Subscription([this, id] {
    std::erase_if(handlers_, [id](const auto& entry) { return entry.second.first == id; });
  });
}

Subscription SwayIpc::onClosed(std::function<void()> handler) {
  assertMainThread();
  const auto id = nextHandler_++;
  closedHandlers_.emplace(id, std::move(handler));
  return Subscription([this, id] { closedHandlers_.erase(id); });
}

void SwayIpc::readEvents() {
  for (;;) {
    char chunk[16384];
    const auto got = ::recv(eventFd_, chunk, sizeof(chunk), 0);
    if (got < 0 && errno == EINTR) continue;
    // Everything waiting has been read; now the whole frames are taken off. A frame cut short
    // stays in pending_ until the notifier fires again.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (got <= 0) return close();
    pending_.append(chunk, static_cast<std::size_t>(got));
  }
  for (;;) {
    auto frame = takeSwayFrame(pending_);
    if (!frame) return close();
    if (!*frame) return;
    // Replies to subscribe requests lack the event bit.
    if (((*frame)->type & eventBit) == 0) continue;
    const auto event = static_cast<SwayEvent>((*frame)->type & ~eventBit);
    auto body = nlohmann::json::parse((*frame)->payload, nullptr, false);
    if (body.is_discarded()) continue;
    // A handler may end its own subscription or another's.
    std::vector<std::uint64_t> ids;
    for (auto [it, end] = handlers_.equal_range(event); it != end; ++it) ids.push_back(it->second.first);
    for (const auto id : ids) {
      // Looked up again by id, because an iterator kept from before may point to an entry that an
      // earlier handler erased.
      const auto found = std::ranges::find_if(handlers_, [id](const auto& entry) { return entry.second.first == id; });
      if (found == handlers_.end()) continue;
      // A copy, since a handler that ends its own subscription destroys the stored function while
      // it runs.
      const auto handler = found->second.second;
      handler(body);
    }
  }
}

void SwayIpc::close() {
  // A second call does nothing, so the closed handlers are told once.
  if (eventFd_ < 0) return;
  notifier_->setEnabled(false);
  ::close(std::exchange(eventFd_, -1));
  // Iterates over a copy, because a handler may change the map; the check below skips those
  // removed meanwhile. eventFd_ is already -1, so isConnected() is false for them.
  const auto handlers = closedHandlers_;
  for (const auto& [id, handler] : handlers)
    if (closedHandlers_.contains(id)) handler();
}

}  // namespace quellmar::platform
