/*
 * Runs dbus-monitor on the accessibility bus with its output sent to a file, and picks the names
 * of the called methods out of that file on request. start() returns only once the monitor is
 * listening, so calls made afterwards are not missed.
 */
#include "BusMonitor.h"

#include "hosts/FieldHostControl.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace quellmar::testing {

namespace {

std::string accessibilityBusAddress() {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(
      popen("dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress",
            "r"),
      pclose);
  if (!pipe) return {};
  char line[1024] = {};
  if (!std::fgets(line, sizeof line, pipe.get())) return {};
  std::string address = line;
  // dbus-send indents its reply and ends it with a newline; both would break the quoted address in
  // the command below. A blank line becomes empty, which start() reports as no bus.
  address.erase(0, address.find_first_not_of(" \t"));
  address.erase(address.find_last_not_of(" \t\n") + 1);
  return address;
}

}  // namespace

std::expected<std::unique_ptr<BusMonitor>, std::string> BusMonitor::start(const std::string& interface) {
  return start(std::vector<std::string>{interface});
}

std::expected<std::unique_ptr<BusMonitor>, std::string> BusMonitor::start(const std::vector<std::string>& interfaces) {
  const auto address = accessibilityBusAddress();
  if (address.empty()) return std::unexpected("no accessibility bus");
  std::unique_ptr<BusMonitor> monitor(new BusMonitor);
  const auto output = (monitor->folder_.path() / "calls").string();
  // exec replaces the shell, so pid_ is dbus-monitor itself and the destructor's SIGTERM reaches
  // it.
  std::string command = "exec dbus-monitor --address '" + address + "'";
  for (const auto& interface : interfaces) command += " \"type='method_call',interface='" + interface + "'\"";
  command += " > '" + output + "' 2>&1";
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  if (posix_spawnp(&monitor->pid_, "sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
    return std::unexpected("cannot start dbus-monitor");
  // It is listening once it has told its own name's loss (it becomes a monitor).
  for (int waited = 0; waited < 250; ++waited) {
    // Tried 250 times, 20 ms apart: about five seconds before giving up.
    if (readFile(output).find("NameLost") != std::string::npos) return monitor;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::unexpected("dbus-monitor did not start listening");
}

BusMonitor::~BusMonitor() {
  // pid_ is still -1 when nothing was started, and kill(-1) would signal every process it may.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

std::string BusMonitor::calls() const {
  std::istringstream lines(readFile((folder_.path() / "calls").string()));
  std::string calls;
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("method call")) continue;
    // A line ending in "interface=org.a11y.atspi.Text; member=GetText" adds "member=GetText";
    // argument lines are passed over.
    const auto member = line.find("member=");
    if (member != std::string::npos) calls += line.substr(member) + "\n";
  }
  return calls;
}

}  // namespace quellmar::testing
