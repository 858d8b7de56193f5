#pragma once

#include "TemporaryFolder.h"
#include "hosts/FieldHostControl.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace quellmar::testing {

enum class Toolkit { gtk3, gtk4, qt };

const char* toolkitName(Toolkit toolkit);

struct FieldHostLaunch {
  Toolkit toolkit = Toolkit::gtk3;
  FieldKind kind = FieldKind::entry;
  std::u16string text;
  bool terminalRole = false;
  // Extra environment, such as NO_AT_BRIDGE=1.
  std::vector<std::pair<std::string, std::string>> environment;
  // Whether to wait for the host on the accessibility desktop.
  bool accessible = true;
  // GTK only: where the host appends the CLOCK_MONOTONIC time (ns) of each
  // change of its field; none: no stamps.
  std::string changesFile;
  // GTK only: what the host types once its field took a first replacement,
  // at the caret, or at the start when `typedAtStart` (see FieldHostOptions).
  std::string typedAfterEdit;
  bool typedAtStart = false;
  // GTK only: the field refuses insertions of anything but ASCII.
  bool asciiOnly = false;
};

// A field host program (tests/support/hosts) running in the test's desktop
// session, its window active and its field focused. Every control call but
// freeze() returns once the host has done it. Stopped with the object.
class FieldHost {
 public:
  // The most a host may take to come up.
  static constexpr std::chrono::seconds startTimeout{10};

  static std::expected<std::unique_ptr<FieldHost>, std::string> start(const FieldHostLaunch& launch);
  ~FieldHost();

  pid_t pid() const { return pid_; }

  struct State {
    std::u16string text;
    std::int64_t selectionStart = 0;
    std::int64_t selectionEnd = 0;
  };
  // What the host itself shows; none when it did not answer in 5 s.
  std::optional<State> state();
  bool setText(const std::u16string& text);
  // UTF-16 offsets; equal ones place the caret.
  bool select(std::int64_t start, std::int64_t end);
  // Blocks the host's main loop; returns at once.
  void freeze(std::chrono::milliseconds duration);
  // SIGSTOP and SIGCONT.
  void suspend();
  void resume();

 private:
  FieldHost() = default;
  void send(const std::string& line);

  TemporaryFolder folder_;
  pid_t pid_ = -1;
  int fifo_ = -1;
  int dumps_ = 0;
};

// Starts `argv` in the session and waits (≤ `timeout`) until a window of
// its process, or of a process it started (a launcher script's program), is
// the active one, and, when `accessible`, until that window's process is on
// the accessibility desktop; stopped with the object, with the processes it
// started.
class DesktopProcess {
 public:
  static std::expected<std::unique_ptr<DesktopProcess>, std::string> start(
      const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& environment = {},
      bool accessible = false, std::chrono::milliseconds timeout = FieldHost::startTimeout);
  ~DesktopProcess();
  pid_t pid() const { return pid_; }
  // The process whose window came up.
  pid_t windowProcess() const { return windowProcess_; }

 private:
  DesktopProcess() = default;
  pid_t pid_ = -1;
  pid_t windowProcess_ = -1;
};

// The process that owns the active window (X11, or the Wayland session's
// compositor), or none.
std::optional<pid_t> activeWindowProcess();

// The active window's x, y, width and height on the screen, or none.
std::optional<std::array<int, 4>> activeWindowGeometry();

}  // namespace quellmar::testing
