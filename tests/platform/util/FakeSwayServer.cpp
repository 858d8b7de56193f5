/*
 * Plays sway's end of its IPC over a Unix socket in a temporary folder. One thread polls a wake
 * pipe, the listener and the connected clients, gathers each client's bytes, cuts them into frames
 * and answers them. Tests call the public methods from their own thread, so the clients, commands,
 * refusals and answering flag are shared under one mutex. While that thread runs, it alone adds,
 * removes and closes clients; other methods only send on their sockets or shut them down.
 */
#include "FakeSwayServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace quellmar::testing {
namespace {

// An event's type on the wire is its SwayEvent value with the top bit set, which tells it from a
// reply: 5 goes out as 0x80000005.
constexpr std::uint32_t eventBit = 0x80000000u;

std::string eventName(std::uint32_t type) {
  switch (static_cast<platform::SwayEvent>(type)) {
    case platform::SwayEvent::workspace: return "workspace";
    case platform::SwayEvent::window: return "window";
    case platform::SwayEvent::binding: return "binding";
    case platform::SwayEvent::shutdown: return "shutdown";
  }
  return "";
}

// A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a closed
// peer into an error instead of a SIGPIPE that would end the test program; the rest is then
// dropped.
void sendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const auto n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace

FakeSwayServer::FakeSwayServer() : path_(folder_.path() / "sway-ipc.sock") {
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path_.c_str(), sizeof(address.sun_path) - 1);
  if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(listener_, 8) != 0 || ::pipe(wake_) != 0)
    throw std::runtime_error("the fake sway socket cannot listen");
  // Started last, once the listener and the pipe exist, because serve() uses both at once.
  thread_ = std::jthread([this](std::stop_token stop) { serve(stop); });
}

FakeSwayServer::~FakeSwayServer() {
  // The poll in serve() has no timeout, so the stop request alone would not be noticed; the byte
  // in the pipe wakes it. The descriptors are closed only after the join, when nothing polls them
  // any more.
  thread_.request_stop();
  (void)::write(wake_[1], "x", 1);
  thread_.join();
  for (const auto& client : clients_) ::close(client.fd);
  ::close(listener_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

void FakeSwayServer::refuse(std::string prefix, std::string error) {
  const std::scoped_lock lock(mutex_);
  refusals_[std::move(prefix)] = std::move(error);
}

void FakeSwayServer::stopAnswering() {
  const std::scoped_lock lock(mutex_);
  answering_ = false;
}

void FakeSwayServer::closeConnections() {
  const std::scoped_lock lock(mutex_);
  // Shutting down rather than closing leaves the descriptor valid for the server thread, whose
  // next recv returns 0 and which then closes and erases the client itself.
  for (const auto& client : clients_) ::shutdown(client.fd, SHUT_RDWR);
}

std::vector<std::string> FakeSwayServer::commands() const {
  const std::scoped_lock lock(mutex_);
  return commands_;
}

bool FakeSwayServer::isSubscribed(platform::SwayEvent event) const {
  const std::scoped_lock lock(mutex_);
  for (const auto& client : clients_)
    if (client.events.contains(static_cast<std::uint32_t>(event))) return true;
  return false;
}

void FakeSwayServer::sendEvent(platform::SwayEvent event, const nlohmann::json& body) {
  const std::scoped_lock lock(mutex_);
  const auto type = static_cast<std::uint32_t>(event);
  // The lock is held while sending, so an event cannot land in the middle of a reply that the
  // server thread is writing to the same socket.
  for (const auto& client : clients_)
    if (client.events.contains(type)) sendAll(client.fd, platform::swayFrame(type | eventBit, body.dump()));
}

void FakeSwayServer::runBinding(const std::string& command) {
  sendEvent(platform::SwayEvent::binding,
       {{"change", "run"}, {"binding", {{"command", command}, {"input_type", "keyboard"}, {"symbols", nlohmann::json::array()}}}});
}

void FakeSwayServer::serve(std::stop_token stop) {
  while (!stop.stop_requested()) {
    std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    {
      // The lock covers only the copying of descriptors. Holding it during the endless poll would
      // block every method a test calls.
      const std::scoped_lock lock(mutex_);
      for (const auto& client : clients_) fds.push_back({client.fd, POLLIN, 0});
    }
    if (::poll(fds.data(), fds.size(), -1) <= 0) continue;
    if (fds[0].revents) break;
    const std::scoped_lock lock(mutex_);
    if (fds[1].revents & POLLIN) {
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      // The new client is not in this round's fds; it is polled from the next round on.
      if (fd >= 0) clients_.push_back({fd, {}, {}});
    }
    for (std::size_t i = 2; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      // The search finds its client because only this thread erases clients, and each one appears
      // once in fds.
      auto client = std::ranges::find(clients_, fds[i].fd, &Client::fd);
      char chunk[4096];
      const auto got = ::recv(client->fd, chunk, sizeof(chunk), 0);
      if (got <= 0) {
        ::close(client->fd);
        clients_.erase(client);
        continue;
      }
      client->pending.append(chunk, static_cast<std::size_t>(got));
      // One read may hold several frames or part of one. The loop ends when no whole frame is
      // left, and the remainder waits in pending for the next read.
      while (auto frame = platform::takeSwayFrame(client->pending)) {
        if (!*frame) break;
        answer(*client, **frame);
      }
    }
  }
}

// Runs with mutex_ already held by serve(), so it must not lock it again.
void FakeSwayServer::answer(Client& client, const platform::SwayFrame& frame) {
  nlohmann::json reply = nlohmann::json::object();
  switch (static_cast<platform::SwayRequest>(frame.type)) {
    case platform::SwayRequest::runCommand: {
      commands_.push_back(frame.payload);
      nlohmann::json result = {{"success", true}};
      // When several prefixes match, the last in map order wins, which is the longest: "bindcode
      // 9" overrides "bind".
      for (const auto& [prefix, error] : refusals_)
        if (frame.payload.starts_with(prefix)) result = {{"success", false}, {"error", error}};
      reply = nlohmann::json::array({result});
      break;
    }
    case platform::SwayRequest::subscribe: {
      // Looks each name up backwards by trying the types 0 to 31 against eventName(); a name it
      // does not know adds nothing.
      for (const auto& name : nlohmann::json::parse(frame.payload))
        for (std::uint32_t type = 0; type < 32; ++type)
          if (eventName(type) == name.get<std::string>()) client.events.insert(type);
      reply = {{"success", true}};
      break;
    }
    case platform::SwayRequest::getVersion:
      reply = {{"major", 1}, {"minor", 7}, {"patch", 0}, {"human_readable", "1.7"}};
      break;
    default:
      break;
  }
  if (answering_) sendAll(client.fd, platform::swayFrame(frame.type, reply.dump()));
}

bool processEventsUntil(const std::function<bool()>& condition) {
  QElapsedTimer waited;
  waited.start();
  while (!condition()) {
    // The condition is tested before the clock, so one that already holds succeeds without
    // processing events, and one met in the last round still counts.
    if (waited.elapsed() > 5000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace quellmar::testing
