/*
 * Runs a separate accessible program and steers it through a FIFO, one command per line, while its
 * answers come back as files in a temporary folder. A command that asks for something names a new
 * file, and the caller polls until that file exists. Commands without an answer of their own are
 * followed by state(), whose dump shows that the peer has got that far. The object owns the
 * process, the FIFO descriptor and the folder.
 */
#include "AccessiblePeer.h"

#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quellmar::testing {

namespace {

using namespace std::chrono_literals;

// Looks every 10 ms and once more after the deadline, so a file made during the last sleep still
// counts and a limit of zero still looks once. Only existence is tested: a file to be read must
// appear with its contents complete.
bool appears(const std::string& path, std::chrono::milliseconds limit) {
  for (auto deadline = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(10ms)) {
    if (std::filesystem::exists(path)) return true;
  }
  return std::filesystem::exists(path);
}

std::string utf8(const std::u16string& text) { return QString::fromStdU16String(text).toStdString(); }

}  // namespace

std::expected<std::unique_ptr<AccessiblePeer>, std::string> AccessiblePeer::start(const AccessiblePeerLaunch& launch) {
  // Made first because its folder holds the paths below; on an early return its destructor cleans
  // up whatever exists so far.
  std::unique_ptr<AccessiblePeer> peer(new AccessiblePeer);
  const auto fifo = (peer->folder_.path() / "control").string();
  const auto ready = (peer->folder_.path() / "ready").string();
  const auto text = (peer->folder_.path() / "text").string();
  if (mkfifo(fifo.c_str(), 0600) != 0) return std::unexpected(std::string("mkfifo: ") + std::strerror(errno));
  writeFileAtomically(text, utf8(launch.text));
  // Opened for reading too: a FIFO opened only for writing would block until the peer opens its
  // end, and writing after the peer has gone would raise SIGPIPE. O_CLOEXEC keeps the descriptor
  // out of started programs.
  peer->fifo_ = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  std::vector<std::string> argv{QUELLMAR_ACCESSIBLE_PEER_HOST,
                                "--control",
                                fifo,
                                "--ready",
                                ready,
                                "--text-file",
                                text,
                                "--kind",
                                launch.kind == FieldKind::entry ? "entry" : "view",
                                "--announce",
                                launch.announcesFocus ? "yes" : "no",
                                "--rows",
                                std::to_string(launch.rows),
                                "--child-count",
                                launch.childCountLies ? "lying" : "true",
                                "--count-skew",
                                std::to_string(launch.characterCountSkew),
                                "--stale-paragraph",
                                launch.staleParagraph ? "yes" : "no"};
  const std::pair<const char*, const std::optional<ForeignObject>*> foreign[] = {
      {"--foreign-focus", &launch.foreignFocus}, {"--foreign-child", &launch.foreignChild},
      {"--foreign-link", &launch.foreignLink}};
  for (const auto& [option, object] : foreign) {
    if (!*object) continue;
    argv.push_back(option);
    // Bus name and path are joined without a separator, as in ":1.5" and "/org/x" giving
    // ":1.5/org/x". A bus name has no slash, so the first one marks the split.
    argv.push_back((*object)->application + (*object)->path);
  }
  auto process = DesktopProcess::start(argv, {}, true, FieldHost::startTimeout);
  if (!process) return std::unexpected("the accessible peer: " + process.error());
  peer->process_ = std::move(*process);
  // A started process may not have its window yet; the ready file is the peer's own word that it
  // has got there.
  if (!appears(ready, FieldHost::startTimeout)) return std::unexpected("the accessible peer never said it was ready");
  return peer;
}

AccessiblePeer::~AccessiblePeer() {
  // The process ends while its FIFO and folder still exist. After a failed start process_ may be
  // empty and fifo_ may be -1.
  process_.reset();
  if (fifo_ >= 0) ::close(fifo_);
}

pid_t AccessiblePeer::pid() const { return process_->pid(); }

void AccessiblePeer::send(const std::string& line) {
  const auto whole = line + "\n";
  // The result is dropped: a command that was lost shows up as an answer file that never comes.
  [[maybe_unused]] const auto written = ::write(fifo_, whole.data(), whole.size());
}

std::string AccessiblePeer::nextFile(const std::string& stem) {
  // One counter serves all stems, giving "dump-1", then "text-2". A name is never used twice, so
  // an old answer cannot be taken for a new one.
  return (folder_.path() / (stem + "-" + std::to_string(++files_))).string();
}

std::optional<FieldHost::State> AccessiblePeer::state(std::chrono::milliseconds limit) {
  const auto path = nextFile("dump");
  send("dump " + path);
  if (!appears(path, limit)) return std::nullopt;
  const auto contents = readFile(path);
  FieldHost::State state;
  // "3 7", a newline and "one" give the selection 3 to 7 and the text "one". Only the first
  // newline separates, so the text may hold more of them.
  const auto newline = contents.find('\n');
  if (newline == std::string::npos ||
      std::sscanf(contents.c_str(), "%ld %ld", &state.selectionStart, &state.selectionEnd) != 2)
    return std::nullopt;
  state.text = QString::fromStdString(contents.substr(newline + 1)).toStdU16String();
  return state;
}

bool AccessiblePeer::setText(const std::u16string& text) {
  const auto path = nextFile("text");
  // The text travels in a file because a newline in it would end the command early; it must be
  // written before the command names it.
  writeFileAtomically(path, utf8(text));
  send("text " + path);
  return state().has_value();
}

bool AccessiblePeer::select(std::int64_t start, std::int64_t end) {
  send("select " + std::to_string(start) + " " + std::to_string(end));
  return state().has_value();
}

bool AccessiblePeer::answer(const std::string& rule) {
  send("answer " + rule);
  return state().has_value();
}

bool AccessiblePeer::answerNormally() { return answer("clear"); }

std::optional<std::map<std::string, int>> AccessiblePeer::calls() {
  const auto path = nextFile("calls");
  send("calls " + path);
  if (!appears(path, 5s)) return std::nullopt;
  std::map<std::string, int> counts;
  std::istringstream lines(readFile(path));
  std::string name;
  int count = 0;
  while (lines >> name >> count) counts[name] = count;
  return counts;
}

bool AccessiblePeer::forgetCalls() {
  send("forget-calls");
  return state().has_value();
}

}  // namespace quellmar::testing
