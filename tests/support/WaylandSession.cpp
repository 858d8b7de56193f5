/*
 * Drives and inspects the Wayland desktop that a test runs in, with one route per compositor
 * behind the public functions. An environment variable names the compositor and is read anew for
 * each query or action. A switch then picks swaymsg or grim for sway, a one-shot script or the
 * screenshot D-Bus interface for KWin, and the test extension's D-Bus methods for GNOME. A query
 * that gets no usable answer returns an empty optional, so callers can poll it. Sending keys and
 * focusing a window take effect later, so both poll for the effect before they report success.
 */
#include "WaylandSession.h"

#include "CommandOutput.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QImage>
#include <QVariantMap>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace quellmar::testing {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The most a compositor may take to answer one of these.
constexpr auto answerTimeout = 5s;

// An unset variable gives a null pointer, from which a std::string must not be built.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Inside single quotes the shell takes everything literally except the quote itself, which has to
// close the string, stand escaped and open it again: it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A file that cannot be opened counts as 0 lines, so a count taken before the file exists still
// serves as a baseline.
std::size_t lineCount(const std::string& path) {
  std::ifstream file(path);
  std::size_t lines = 0;
  for (std::string line; std::getline(file, line);) ++lines;
  return lines;
}

template <class Condition>
bool waitFor(Condition condition, std::chrono::milliseconds timeout) {
  // The condition is tested before the first sleep, so a state already reached costs no wait.
  for (const auto deadline = Clock::now() + timeout; Clock::now() < deadline; std::this_thread::sleep_for(10ms))
    if (condition()) return true;
  // One last test after the deadline catches a change that came during the final sleep.
  return condition();
}

// sway: its IPC through swaymsg.
std::optional<pid_t> focusedPidIn(const nlohmann::json& node) {
  // Focus can rest on a node that is no window, such as an empty workspace; it has no pid, so the
  // search goes on below it.
  if (node.value("focused", false) && node.contains("pid")) return node["pid"].get<pid_t>();
  for (const char* children : {"nodes", "floating_nodes"})
    if (node.contains(children))
      for (const auto& child : node[children])
        if (const auto pid = focusedPidIn(child)) return pid;
  return std::nullopt;
}

std::optional<pid_t> swayFrontProcess() {
  // The last argument turns parse exceptions off: when swaymsg fails and prints nothing, the
  // result is a discarded value and the answer is none.
  const auto tree = nlohmann::json::parse(commandOutput("swaymsg -r -t get_tree 2>/dev/null"), nullptr, false);
  if (tree.is_discarded()) return std::nullopt;
  return focusedPidIn(tree);
}

std::optional<WindowFrame> frameIn(const nlohmann::json& node, pid_t pid) {
  // A node without a pid reads as 0 and so matches no real process. The search goes depth first,
  // and the first match wins when a process has several windows.
  if (node.value("pid", 0) == pid && node.contains("rect")) {
    const auto& rect = node["rect"];
    return WindowFrame{rect.value("x", 0), rect.value("y", 0), rect.value("width", 0), rect.value("height", 0)};
  }
  for (const char* children : {"nodes", "floating_nodes"})
    if (node.contains(children))
      for (const auto& child : node[children])
        if (const auto frame = frameIn(child, pid)) return frame;
  return std::nullopt;
}

std::optional<WindowFrame> swayWindowFrame(pid_t pid) {
  const auto tree = nlohmann::json::parse(commandOutput("swaymsg -r -t get_tree 2>/dev/null"), nullptr, false);
  if (tree.is_discarded()) return std::nullopt;
  return frameIn(tree, pid);
}

// KWin: a script run once, which prints its answer to KWin's log.
std::optional<std::string> runKWinScript(const std::string& body) {
  // The log keeps the answers of earlier runs, so each run needs a name of its own: the pid
  // separates test processes, the counter the runs within one, as in quellmar-test-4242-3.
  static int runs = 0;
  const std::string name = "quellmar-test-" + std::to_string(getpid()) + "-" + std::to_string(++runs);
  const auto path = std::filesystem::temp_directory_path() / (name + ".js");
  // The body must define `answer` at its top level, because the appended line prints it after the
  // script's name.
  std::ofstream(path) << body << "\nprint(\"" << name << " \" + answer);\n";
  const auto log = (std::filesystem::path(environment("DESKTOP_SESSION_LOG_DIR")) / "kwin.log").string();
  auto bus = QDBusConnection::sessionBus();
  auto load = QDBusMessage::createMethodCall("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "loadScript");
  load << QString::fromStdString(path.string()) << QString::fromStdString(name);
  const auto loaded = bus.call(load, QDBus::Block, 5000);
  std::optional<std::string> answer;
  if (loaded.type() == QDBusMessage::ReplyMessage) {
    const auto id = loaded.arguments().value(0).toInt();
    // KWin 5 serves a script at /<id>, KWin 6 at /Scripting/Script<id>.
    for (const auto& object : {QStringLiteral("/%1").arg(id), QStringLiteral("/Scripting/Script%1").arg(id)}) {
      auto run = QDBusMessage::createMethodCall("org.kde.KWin", object, "org.kde.kwin.Script", "run");
      // An error reply means that KWin does not serve the script at this path, so the next one is
      // tried; the first path that accepts the call ends the loop.
      if (bus.call(run, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage) break;
    }
    // The trailing space ends the name, so that run 1 does not match the line of run 12.
    const std::string marker = name + " ";
    // The printed line may reach the log after the call has returned, so the log is read again
    // from its start until the marker turns up.
    waitFor([&] {
      std::ifstream file(log);
      for (std::string line; std::getline(file, line);) {
        const auto at = line.find(marker);
        if (at != std::string::npos) answer = line.substr(at + marker.size());
      }
      return answer.has_value();
    }, answerTimeout);
  }
  // The script is unloaded and its file removed after a failed load or a missing answer as well,
  // so that runs do not pile up.
  auto unload = QDBusMessage::createMethodCall("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "unloadScript");
  unload << QString::fromStdString(name);
  bus.call(unload, QDBus::Block, 5000);
  std::filesystem::remove(path);
  return answer;
}

std::optional<pid_t> kwinFrontProcess() {
  const auto answer = runKWinScript("const answer = workspace.activeClient ? workspace.activeClient.pid : 0;");
  // The script answers 0 when no window is active, and atoi gives 0 for text that is no number, so
  // both end as none.
  if (!answer || std::atoi(answer->c_str()) <= 0) return std::nullopt;
  return static_cast<pid_t>(std::atoi(answer->c_str()));
}

// A layer surface is a normal window to KWin's scripts, but one that
// cannot be moved.
std::optional<WindowFrame> kwinWindowFrame(pid_t pid) {
  // A later match overwrites an earlier one, so the last matching window in KWin's list counts.
  // Without four integers in the answer the result is none.
  const auto answer = runKWinScript("let answer = '';\nfor (const window of workspace.clientList())\n  if (window.pid === " +
                                    std::to_string(pid) +
                                    " && window.normalWindow && window.moveable) { const g = window.frameGeometry; answer = [g.x, g.y, g.width, g.height].join(' '); }");
  WindowFrame frame;
  if (!answer || std::sscanf(answer->c_str(), "%d %d %d %d", &frame.x, &frame.y, &frame.width, &frame.height) != 4)
    return std::nullopt;
  return frame;
}

// GNOME: the session's test extension.
QDBusMessage askTestShell(const QString& method, const QVariantList& arguments = {}) {
  // A failed call or a timeout comes back as a message of another type than ReplyMessage, so
  // callers check the type before they use the values.
  auto message = QDBusMessage::createMethodCall("dev.kestrov.quellmar.TestShell", "/dev/kestrov/quellmar/TestShell",
                                                "dev.kestrov.quellmar.TestShell1", method);
  message.setArguments(arguments);
  return QDBusConnection::sessionBus().call(message, QDBus::Block, 5000);
}

// The picture comes in two parts: raw pixels through a pipe, and their width, height, stride and
// format in the D-Bus reply. The call is asynchronous so that the pipe can be drained while the
// reply is still due.
std::expected<void, std::string> saveKWinScreenshot(const std::string& path) {
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return std::unexpected(std::string("pipe: ") + std::strerror(errno));
  auto capture = QDBusMessage::createMethodCall("org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2",
                                                "CaptureActiveScreen");
  // QDBusUnixFileDescriptor duplicates the descriptor, so our own write end can be closed once the
  // call is sent.
  capture << QVariantMap{{"native-resolution", true}} << QVariant::fromValue(QDBusUnixFileDescriptor(pipe[1]));
  QDBusPendingReply<QVariantMap> reply = QDBusConnection::sessionBus().asyncCall(capture, 10000);
  ::close(pipe[1]);
  // KWin writes the pixels after its answer and may hold the pipe open
  // past them: reading ends with the picture's size, every wait bounded.
  std::string pixels;
  const auto deadline = Clock::now() + 10s;
  for (pollfd readable{pipe[0], POLLIN, 0}; Clock::now() < deadline;) {
    if (reply.isFinished() && !reply.isError()) {
      // The stride is the length of a row in bytes, padding included: 7680 bytes by 1080 rows make
      // 8294400 bytes to wait for.
      const auto size = reply.value().value("stride").toLongLong() * reply.value().value("height").toLongLong();
      if (static_cast<long long>(pixels.size()) >= size) break;
    }
    // The short wait brings the loop back to look at the reply, which may arrive after the last
    // pixels.
    if (::poll(&readable, 1, 100) <= 0) continue;
    char buffer[65536];
    const auto got = ::read(pipe[0], buffer, sizeof buffer);
    if (got <= 0) break;
    pixels.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipe[0]);
  // The loop can end with the reply still pending; this wait is bounded by the 10 s given to the
  // call.
  reply.waitForFinished();
  if (reply.isError()) return std::unexpected("KWin took no screenshot: " + reply.error().message().toStdString());
  const auto results = reply.value();
  const int width = results.value("width").toInt(), height = results.value("height").toInt();
  const int stride = results.value("stride").toInt();
  // QImage does not copy the buffer, so `pixels` must hold every row before the image is built on
  // it, and must outlive the image.
  if (width <= 0 || static_cast<std::size_t>(stride) * height > pixels.size())
    return std::unexpected("KWin's screenshot came short: " + std::to_string(pixels.size()) + " bytes");
  const QImage image(reinterpret_cast<const uchar*>(pixels.data()), width, height, stride,
                     static_cast<QImage::Format>(results.value("format").toInt()));
  if (!image.save(QString::fromStdString(path), "PNG")) return std::unexpected("could not write " + path);
  return {};
}

}  // namespace

// A name that is not listed here counts the same as no session.
std::optional<Compositor> waylandCompositor() {
  const auto name = environment("WAYLAND_SESSION_COMPOSITOR");
  if (name == "sway") return Compositor::sway;
  if (name == "kwin") return Compositor::kwin;
  if (name == "gnome") return Compositor::gnome;
  return std::nullopt;
}

const char* compositorName(Compositor compositor) {
  switch (compositor) {
    case Compositor::sway: return "sway";
    case Compositor::kwin: return "kwin";
    case Compositor::gnome: return "gnome";
  }
  return "";
}

bool sendKeys(const std::string& line) {
  // The count is taken before the line is written. Taken afterwards, it could already include this
  // line's acknowledgement, and the wait would run out. With 3 lines before, the wait ends at 4.
  const auto done = environment("WAYLAND_SESSION_KEYBOARD_DONE");
  const auto before = lineCount(done);
  {
    std::ofstream keyboard(environment("WAYLAND_SESSION_KEYBOARD"));
    keyboard << line << "\n";
    // A failed open or write shows here, and returns at once instead of waiting for an
    // acknowledgement.
    if (!keyboard.flush()) return false;
  }
  return waitFor([&] { return lineCount(done) > before; }, answerTimeout);
}

// Without a recognised compositor the sway route is taken, which gives none when swaymsg prints no
// valid tree.
std::optional<pid_t> waylandFrontProcess() {
  switch (waylandCompositor().value_or(Compositor::sway)) {
    case Compositor::sway: return swayFrontProcess();
    case Compositor::kwin: return kwinFrontProcess();
    case Compositor::gnome: {
      const auto answer = askTestShell("FrontProcess");
      const auto pid = answer.arguments().value(0).toUInt();
      // A pid of 0 stands for no focused process; a reply without arguments also reads as 0.
      if (answer.type() != QDBusMessage::ReplyMessage || pid == 0) return std::nullopt;
      return static_cast<pid_t>(pid);
    }
  }
  return std::nullopt;
}

std::optional<WindowFrame> waylandWindowFrame(pid_t pid) {
  switch (waylandCompositor().value_or(Compositor::sway)) {
    case Compositor::sway: return swayWindowFrame(pid);
    case Compositor::kwin: return kwinWindowFrame(pid);
    case Compositor::gnome: {
      // The cast makes the pid travel as an unsigned D-Bus integer; a pid_t would be sent as a
      // signed one.
      const auto answer = askTestShell("WindowFrame", {static_cast<uint>(pid)});
      // The array arrives still packed as a QDBusArgument, and qdbus_cast unpacks it into x, y,
      // width and height. Any other number of values means no frame.
      const auto values = qdbus_cast<QList<int>>(answer.arguments().value(0));
      if (answer.type() != QDBusMessage::ReplyMessage || values.size() != 4) return std::nullopt;
      return WindowFrame{values[0], values[1], values[2], values[3]};
    }
  }
  return std::nullopt;
}

std::optional<std::string> gnomeShellNotices() {
  // An empty optional also differs from gnome, so outside a session no D-Bus call is made.
  if (waylandCompositor() != Compositor::gnome) return std::nullopt;
  const auto answer = askTestShell("Notices");
  if (answer.type() != QDBusMessage::ReplyMessage) return std::nullopt;
  return answer.arguments().value(0).toString().toStdString();
}

bool activateWaylandWindow(pid_t pid) {
  switch (waylandCompositor().value_or(Compositor::sway)) {
    case Compositor::sway:
      // The criteria hold brackets and a space, which the shell would otherwise interpret: process
      // 4242 gives swaymsg '[pid=4242] focus'.
      std::system(("swaymsg " + shellQuoted("[pid=" + std::to_string(pid) + "] focus") + " >/dev/null 2>&1").c_str());
      break;
    case Compositor::kwin:
      runKWinScript("let answer = 0;\nfor (const window of workspace.clientList())\n  if (window.pid === " +
                    std::to_string(pid) + ") { workspace.activeClient = window; answer = 1; }");
      break;
    case Compositor::gnome: askTestShell("Activate", {static_cast<uint>(pid)}); break;
  }
  // The results of the requests above are not looked at; what counts is that the process comes to
  // the front. A KWin probe runs a whole script, so the wait can last longer than its timeout,
  // which is checked only between probes.
  return waitFor([&] { return waylandFrontProcess() == pid; }, answerTimeout);
}

std::expected<void, std::string> saveWaylandScreenshot(const std::string& path) {
  switch (waylandCompositor().value_or(Compositor::sway)) {
    case Compositor::sway:
      if (std::system(("grim " + shellQuoted(path) + " 2>/dev/null").c_str()) != 0)
        return std::unexpected("grim took no screenshot");
      return {};
    case Compositor::kwin: return saveKWinScreenshot(path);
    case Compositor::gnome: {
      const auto answer = askTestShell("Screenshot", {QString::fromStdString(path)});
      // The extension reports success as a boolean, so a reply that arrives is not yet a
      // screenshot taken.
      if (answer.type() != QDBusMessage::ReplyMessage || !answer.arguments().value(0).toBool())
        return std::unexpected("GNOME Shell took no screenshot: " + answer.errorMessage().toStdString());
      return {};
    }
  }
  return std::unexpected("not in a Wayland session");
}

}  // namespace quellmar::testing
