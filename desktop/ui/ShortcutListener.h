#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

#include "platform/util/Uuid.h"

class QKeyEvent;

namespace quellmar {

// The one key listener the shortcut recorders share: while a recorder owns
// it, every key press and shortcut sent to this application reaches that
// recorder alone. Main thread only.
class ShortcutListener {
 public:
  using KeyHandler = std::function<void(const QKeyEvent&)>;

  static ShortcutListener& shared();

  // Makes `owner` the owner with a monitor handing it every key press.
  void own(const Uuid& owner, KeyHandler onKey, std::function<void()> onCancel);
  // Stops the listener only when `token` owns it.
  void release(const Uuid& token);
  // Removes the monitor and forgets the owner and its callback, unrun.
  void stop();

  const std::optional<Uuid>& owner() const { return owner_; }
  const std::function<void()>& onCancel() const { return onCancel_; }
  bool isMonitoring() const { return monitor_ != nullptr; }

 private:
  ShortcutListener() = default;

  std::unique_ptr<QObject> monitor_;
  std::optional<Uuid> owner_;
  std::function<void()> onCancel_;
};

}  // namespace quellmar
