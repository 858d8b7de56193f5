#pragma once

#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/LaunchVerb.h"

namespace quellmar {

// The one running copy per session: it owns the application id as a name on
// the session bus and serves org.freedesktop.Application there, so a second
// start and the desktop entry's actions reach it. Main thread only.
class SingleInstance {
 public:
  static constexpr int unknownVerbStatus = 1;

  // Another copy took the request, or could not be reached; this copy ends
  // with `exitStatus` after printing `said` (when not empty) on standard error.
  struct HandedOver {
    int exitStatus = 0;
    std::string said;
  };
  // No session bus: no copy can be reached, and none can be the only one.
  struct NoSessionBus {};
  using Claim = std::variant<std::unique_ptr<SingleInstance>, HandedOver, NoSessionBus>;

  // Takes the name `appId`, or hands `verb` (none: open Settings) to the copy
  // that holds it. A copy that quits or dies meanwhile leaves the name to
  // this one; one that holds it without answering is named, and waited for
  // no longer than `patience`.
  static Claim claim(const std::string& appId, std::optional<LaunchVerb> verb, std::chrono::milliseconds patience);

  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Requests go to `perform` from now on; those that came before, and the
  // verb this copy was started with, are performed first, in order.
  void serve(std::function<void(LaunchVerb)> perform);
  // Gives the name up, so that a copy started now becomes the running one.
  void release();

  class BusObject;

 private:
  SingleInstance(QString name, std::optional<LaunchVerb> verb);
  void request(LaunchVerb verb);

  QString name_;
  std::unique_ptr<BusObject> object_;
  std::deque<LaunchVerb> pending_;
  std::function<void(LaunchVerb)> perform_;
  bool owned_ = false;
};

}  // namespace quellmar
