/*
 * Starts programs in the test's desktop session, waits for their window to become active, drives
 * field hosts with text commands and stops them with their owning object. FieldHost::start passes
 * the host paths in a temporary folder: a FIFO for commands, a file whose appearance means ready,
 * and the first text. Answers come back as files, so state() serves both as a query and as proof
 * that earlier commands were handled. DesktopProcess shares the spawning and waiting, but also
 * accepts a window of a descendant process. Setup failures come back as error strings, and the
 * half-built object is destroyed on the way out.
 */
#include "FieldHost.h"

#include "CommandOutput.h"
#include "WaylandSession.h"
#include "platform/accessibility/linux/AtspiObjects.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace quellmar::testing {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string utf8(const std::u16string& text) { return QString::fromStdU16String(text).toStdString(); }

// The programs' paths are macros set by the build. The switch has no default, so a compiler that
// warns about unhandled enumerators points here when a toolkit is added.
const char* hostProgram(Toolkit toolkit) {
  switch (toolkit) {
    case Toolkit::gtk3: return QUELLMAR_FIELD_HOST_GTK3;
    case Toolkit::gtk4: return QUELLMAR_FIELD_HOST_GTK4;
    case Toolkit::qt: return QUELLMAR_FIELD_HOST_QT;
  }
  return "";
}

const char* kindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::entry: return "entry";
    case FieldKind::view: return "view";
    case FieldKind::password: return "password";
    case FieldKind::readOnly: return "readonly";
    case FieldKind::pasteOnly: return "pasteonly";
  }
  return "";
}

// Starts a child with the inherited environment plus `environment`, whose entries win. An
// inherited variable of the same name is left out rather than kept beside the new one, since a
// lookup among duplicates may find the old value.
std::expected<pid_t, std::string> spawn(const std::vector<std::string>& argv,
                                        const std::vector<std::pair<std::string, std::string>>& environment,
                                        const std::string& outputLog) {
  std::vector<std::string> variables;
  for (char** variable = environ; *variable; ++variable) {
    const std::string entry = *variable;
    const auto name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& [extra, _] : environment) replaced = replaced || extra == name;
    if (!replaced) variables.push_back(entry);
  }
  for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
  std::vector<char*> arguments;
  for (const auto& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  std::vector<char*> envp;
  // Pointers are taken only now that `variables` is complete: another push_back could move the
  // strings and leave them dangling.
  for (auto& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!outputLog.empty()) {
    // Appending keeps what earlier runs of the same program wrote, and the duplicate descriptor
    // sends errors to the same log.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  }
  pid_t pid = -1;
  // The error is the return value, not errno. A bare name such as "firefox-esr" is looked up on
  // PATH.
  const int failed = posix_spawnp(&pid, arguments[0], &actions, nullptr, arguments.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed) return std::unexpected(argv[0] + ": " + std::strerror(failed));
  return pid;
}

// Where a program started in the session writes what it prints: a log of
// its own in the session's log folder (a browser's warnings would bury a
// failed test's output), or the test's output outside a session.
std::string outputLogOf(const std::string& program) {
  const char* folder = std::getenv("DESKTOP_SESSION_LOG_DIR");
  if (!folder) return {};
  // Only the file name counts: ".../program/soffice.bin" logs to "soffice.bin.log".
  return (std::filesystem::path(folder) / (std::filesystem::path(program).filename().string() + ".log")).string();
}

// " (its output: <log>)" after a failure, when it has one.
std::string outputNote(const std::string& log) { return log.empty() ? "" : " (its output: " + log + ")"; }

// Asks with SIGTERM, polls for up to 2 s, then kills and reaps. The guard matters because kill()
// takes 0 and -1 as whole groups of processes, the test's own among them.
void stop(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  for (auto deadline = Clock::now() + 2s; Clock::now() < deadline; std::this_thread::sleep_for(10ms)) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
  }
  ::kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// The processes `pid` started, and those they started, from /proc.
std::vector<pid_t> descendantsOf(pid_t pid) {
  std::vector<std::pair<pid_t, pid_t>> parents;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const auto name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // "pid (command) state ppid ...": the command may hold spaces.
    const auto close = line.rfind(')');
    // A process that ended since the folder was listed leaves an empty line and is passed over.
    if (close == std::string::npos) continue;
    // From "1234 (Web Content) S 1200 ..." this reads state S and parent 1200.
    std::istringstream rest(line.substr(close + 1));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    parents.emplace_back(std::stoi(name), parent);
  }
  // The list is its own work queue: children are appended while it is walked, by index because it
  // may reallocate. With 11 started by 10 and 12 by 11, it grows from {10} to {10, 11, 12}, and
  // the root is then removed.
  std::vector<pid_t> found{pid};
  for (std::size_t next = 0; next < found.size(); ++next)
    for (const auto& [child, parent] : parents)
      if (parent == found[next]) found.push_back(child);
  found.erase(found.begin());
  return found;
}

// Also reaps the child, so it answers true only once for a process; a later call gets an error
// from waitpid and answers false.
bool exited(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == pid; }

// Waits for `condition` until `timeout`; false when it never held.
template <class Condition>
bool waitFor(Condition condition, std::chrono::milliseconds timeout) {
  for (auto deadline = Clock::now() + timeout; Clock::now() < deadline; std::this_thread::sleep_for(20ms)) {
    if (condition()) return true;
  }
  // One last look, since the sleep may have run past the deadline; even a zero timeout gets one
  // check.
  return condition();
}

// Gets the accessibility bus's address from the session bus, lists the applications under the
// registry's root and compares the process behind each one's bus name with `pid`. A failed call
// counts as "not there yet", so waitFor() simply asks again. Each call may block for 1 s, so a
// check can outlast the caller's timeout.
bool onAccessibilityDesktop(pid_t pid) {
  auto ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                            QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
  const auto address = QDBusConnection::sessionBus().call(ask, QDBus::Block, 1000);
  if (address.type() != QDBusMessage::ReplyMessage) return false;
  auto bus = QDBusConnection::connectToBus(address.arguments().first().toString(), QStringLiteral("field-host-check"));
  auto list = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"),
                                             QStringLiteral("/org/a11y/atspi/accessible/root"),
                                             QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetChildren"));
  const auto children = bus.call(list, QDBus::Block, 1000);
  if (children.type() != QDBusMessage::ReplyMessage) return false;
  for (const auto& application :
       platform::atspiObjectsOf(children.arguments().first()).value_or(std::vector<platform::AccessibleElement>{})) {
    auto owner = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                QStringLiteral("/org/freedesktop/DBus"),
                                                QStringLiteral("org.freedesktop.DBus"),
                                                QStringLiteral("GetConnectionUnixProcessID"));
    owner << QString::fromStdString(application.application);
    const auto answer = bus.call(owner, QDBus::Block, 1000);
    if (answer.type() == QDBusMessage::ReplyMessage && answer.arguments().first().toUInt() == static_cast<uint>(pid))
      return true;
  }
  return false;
}

}  // namespace

const char* toolkitName(Toolkit toolkit) {
  switch (toolkit) {
    case Toolkit::gtk3: return "GTK3";
    case Toolkit::gtk4: return "GTK4";
    case Toolkit::qt: return "Qt";
  }
  return "";
}

// On X11, empty or unreadable output, as when no window is active, gives none, so callers can poll
// this while a window is still coming up.
std::optional<pid_t> activeWindowProcess() {
  if (waylandCompositor()) return waylandFrontProcess();
  const std::string output = commandOutput("xdotool getactivewindow getwindowpid 2>/dev/null");
  long pid = 0;
  if (std::sscanf(output.c_str(), "%ld", &pid) != 1 || pid <= 0) return std::nullopt;
  return static_cast<pid_t>(pid);
}

std::optional<std::array<int, 4>> activeWindowGeometry() {
  // xwininfo, not xdotool, whose position counts a reparented window's
  // offset in its frame twice.
  std::istringstream info(commandOutput("xwininfo -id \"$(xdotool getactivewindow)\" 2>/dev/null"));
  std::array<int, 4> geometry{};
  int found = 0;
  std::string line;
  while (std::getline(info, line)) {
    // A space in a format matches any run of white space, so the indentation and padding of
    // xwininfo's lines don't matter. The index of the matching format is the place in the result:
    // x, y, width, height.
    static constexpr std::array<const char*, 4> formats{" Absolute upper-left X: %d", " Absolute upper-left Y: %d",
                                                        " Width: %d", " Height: %d"};
    for (std::size_t index = 0; index < formats.size(); ++index)
      found += std::sscanf(line.c_str(), formats[index], &geometry[index]) == 1 ? 1 : 0;
  }
  // A partial answer is refused, as the missing numbers would otherwise read as zeros.
  if (found != 4) return std::nullopt;
  return geometry;
}

// The FIFO and the text file are made before the spawn, so the host finds both as soon as it runs.
// Success needs the ready file, then the active window, then, if asked for, a place on the
// accessibility desktop.
std::expected<std::unique_ptr<FieldHost>, std::string> FieldHost::start(const FieldHostLaunch& launch) {
  std::unique_ptr<FieldHost> host(new FieldHost);
  const auto fifo = (host->folder_.path() / "control").string();
  const auto ready = (host->folder_.path() / "ready").string();
  const auto text = (host->folder_.path() / "text").string();
  if (mkfifo(fifo.c_str(), 0600) != 0) return std::unexpected(std::string("mkfifo: ") + std::strerror(errno));
  writeFileAtomically(text, utf8(launch.text));

  std::vector<std::string> argv{hostProgram(launch.toolkit), "--kind", kindName(launch.kind), "--control", fifo,
                                "--ready", ready, "--text-file", text};
  if (launch.terminalRole) argv.push_back("--terminal-role");
  if (!launch.changesFile.empty()) {
    argv.push_back("--changes-file");
    argv.push_back(launch.changesFile);
  }
  if (!launch.typedAfterEdit.empty()) {
    argv.push_back(launch.typedAtStart ? "--insert-after-edit" : "--type-after-edit");
    argv.push_back(launch.typedAfterEdit);
  }
  if (launch.asciiOnly) argv.push_back("--ascii-only");
  const auto log = outputLogOf(argv.front());
  auto pid = spawn(argv, launch.environment, log);
  if (!pid) return std::unexpected(pid.error());
  host->pid_ = *pid;
  // Opened for reading too, so the open doesn't wait for the host to open its end, and a write
  // after the host has died raises no SIGPIPE. Programs spawned later don't inherit it.
  host->fifo_ = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);

  const std::string name = std::string(toolkitName(launch.toolkit)) + " " + kindName(launch.kind);
  // A host that dies ends the wait early; the second look at the file tells that case from a host
  // that came up.
  if (!waitFor([&] { return std::filesystem::exists(ready) || exited(host->pid_); }, startTimeout) ||
      !std::filesystem::exists(ready)) {
    host->pid_ = -1;
    return std::unexpected(name + " host did not come up" + outputNote(log));
  }
  const auto active = [&] { return activeWindowProcess() == host->pid_; };
  // A Wayland compositor may map a new window without the focus (GNOME
  // Shell's focus stealing prevention): it is then given it, as a click would.
  if (waylandCompositor() && !waitFor(active, 1s)) activateWaylandWindow(host->pid_);
  if (!waitFor(active, startTimeout))
    return std::unexpected(name + " host's window never became active" + outputNote(log));
  if (launch.accessible && !waitFor([&] { return onAccessibilityDesktop(host->pid_); }, startTimeout))
    return std::unexpected(name + " host never joined the accessibility desktop" + outputNote(log));
  return host;
}

// `folder_` is destroyed after this body, so the host is stopped while its files still exist.
FieldHost::~FieldHost() {
  if (fifo_ >= 0) ::close(fifo_);
  stop(pid_);
}

// The newline ends the command, and one write keeps the line in one piece. The result is dropped:
// a host that doesn't react shows in state() as no answer.
void FieldHost::send(const std::string& line) {
  const auto whole = line + "\n";
  [[maybe_unused]] const auto written = ::write(fifo_, whole.data(), whole.size());
}

// Each call asks for a new file name, so an earlier answer can't be taken for this one. "2 5", a
// newline and "hello" give the selection 2 to 5 and the text "hello". The file is read as soon as
// it exists, so the host must put it there complete.
std::optional<FieldHost::State> FieldHost::state() {
  const auto path = (folder_.path() / ("dump-" + std::to_string(++dumps_))).string();
  send("dump " + path);
  if (!waitFor([&] { return std::filesystem::exists(path); }, 5s)) return std::nullopt;
  const auto contents = readFile(path);
  State state;
  const auto newline = contents.find('\n');
  if (newline == std::string::npos ||
      std::sscanf(contents.c_str(), "%ld %ld", &state.selectionStart, &state.selectionEnd) != 2)
    return std::nullopt;
  state.text = QString::fromStdString(contents.substr(newline + 1)).toStdU16String();
  return state;
}

// The text travels in a file because a command is a single line and the text may hold line breaks.
// The counter is shared with state(): after dump-1 come text-2 and dump-3. True means that the
// host answered afterwards, not that its field now holds `text`.
bool FieldHost::setText(const std::u16string& text) {
  const auto path = (folder_.path() / ("text-" + std::to_string(++dumps_))).string();
  writeFileAtomically(path, utf8(text));
  send("text " + path);
  return state().has_value();
}

bool FieldHost::select(std::int64_t start, std::int64_t end) {
  send("select " + std::to_string(start) + " " + std::to_string(end));
  return state().has_value();
}

// Doesn't ask for state(), which would wait for the freeze to end.
void FieldHost::freeze(std::chrono::milliseconds duration) { send("freeze " + std::to_string(duration.count())); }

// A stopped process answers no state() and doesn't act on SIGTERM, so destroying a suspended host
// takes the full 2 s before SIGKILL ends it.
void FieldHost::suspend() { ::kill(pid_, SIGSTOP); }

void FieldHost::resume() { ::kill(pid_, SIGCONT); }

std::expected<std::unique_ptr<DesktopProcess>, std::string> DesktopProcess::start(
    const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& environment,
    bool accessible, std::chrono::milliseconds timeout) {
  std::unique_ptr<DesktopProcess> process(new DesktopProcess);
  const auto log = outputLogOf(argv.front());
  auto pid = spawn(argv, environment, log);
  if (!pid) return std::unexpected(pid.error());
  process->pid_ = *pid;
  const auto ours = [&] {
    const auto active = activeWindowProcess();
    if (!active) return false;
    // Read anew at each poll, since a launcher may start its program late. If launcher 100 starts
    // 101 and that window is active, pid() is 100 and windowProcess() is 101.
    const auto started = descendantsOf(process->pid_);
    if (*active != process->pid_ && std::ranges::find(started, *active) == started.end()) return false;
    process->windowProcess_ = *active;
    return true;
  };
  if (!waitFor(ours, timeout)) return std::unexpected(argv[0] + "'s window never became active" + outputNote(log));
  if (accessible && !waitFor([&] { return onAccessibilityDesktop(process->windowProcess_); }, timeout))
    return std::unexpected(argv[0] + " never joined the accessibility desktop" + outputNote(log));
  return process;
}

DesktopProcess::~DesktopProcess() {
  // Listed before the stop: once the parent is gone its children get another parent and can't be
  // traced from `pid_`.
  const auto started = descendantsOf(pid_);
  stop(pid_);
  for (const auto child : started) ::kill(child, SIGKILL);
}

}  // namespace quellmar::testing
