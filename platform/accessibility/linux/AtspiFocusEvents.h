#pragma once

#include "platform/accessibility/AccessibleElement.h"

#include <QDBusMessage>
#include <QString>
#include <asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quellmar::platform {

// What the accessibility bus tells of the focus, kept as it comes: for each
// application the objects it focused last (newest first, each dropped once
// it says it lost the focus) and the window it activated last. Toolkits
// send these only while someone listens, so it registers for them with the
// registry. Bounded: a few objects per application, and the applications
// heard from last. Main thread.
class AtspiFocusEvents {
 public:
  struct Seen {
    AccessibleElement object;
    // Later events have larger numbers, whichever application sent them.
    std::uint64_t order = 0;
    friend bool operator==(const Seen&, const Seen&) = default;
  };

  static constexpr std::size_t focusedPerApplication = 4;
  static constexpr std::size_t applications = 256;

  AtspiFocusEvents();
  AtspiFocusEvents(const AtspiFocusEvents&) = delete;
  AtspiFocusEvents& operator=(const AtspiFocusEvents&) = delete;
  ~AtspiFocusEvents();

  // Listens, unless it does already: connects to the accessibility bus and
  // registers for the events. False when the bus or its registry did not
  // answer within `timeout`.
  asio::awaitable<bool> listen(std::chrono::milliseconds timeout);

  // The objects of `names` (applications' bus names) that have the focus
  // by what they said, newest first.
  std::vector<Seen> focused(const std::vector<std::string>& names) const;
  // The applications that told of their focus or windows, the one heard
  // from last first: an embedded process (a browser's web process) may
  // never register with the registry and is known by its events only.
  std::vector<std::string> heardFrom() const;
  // The window of `names` activated last and not deactivated since.
  std::optional<Seen> activated(const std::vector<std::string>& names) const;

  // One signal of the bus (an object's state change, a window's
  // activation, a focus event); anything else is ignored.
  void take(const QDBusMessage& signal);

 private:
  class Receiver;
  struct Record {
    std::deque<Seen> focused;
    std::optional<Seen> window;
    std::uint64_t last = 0;
  };
  Record& recordOf(const std::string& name);
  void gained(const std::string& name, const std::string& path);
  void lost(const std::string& name, const std::string& path);
  void windowChanged(const std::string& name, const std::string& path, bool active);

  std::unique_ptr<Receiver> receiver_;
  std::optional<QString> connection_;
  std::map<std::string, Record, std::less<>> records_;
  std::uint64_t next_ = 0;
};

}  // namespace quellmar::platform
