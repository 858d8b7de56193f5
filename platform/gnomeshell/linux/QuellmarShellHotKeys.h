#pragma once

#include <QDBusConnection>
#include <QObject>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/input/HotKeyHandlerChain.h"
#include "platform/input/KeyboardMap.h"

namespace quellmar::platform {

// Hot keys held by Quellmar's GNOME Shell extension (BindKey, UnbindKey,
// KeyActivated), which grabs accelerators in GNOME Shell for this bus
// connection and lets them go when it leaves the bus. Each call waits at
// most callLimit for the shell. Main thread only.
class QuellmarShellHotKeys final : public QObject, public HotKeyHandlerChain {
  Q_OBJECT

 public:
  static constexpr auto callLimit = std::chrono::milliseconds(1000);

  QuellmarShellHotKeys(const KeyboardMap& keyboard, QDBusConnection bus);
  ~QuellmarShellHotKeys() override;

  std::expected<HotKeyRef, HotKeyStatus> registerHotKey(std::uint32_t virtualKeyCode, std::uint32_t modifiers,
                                                        HotKeyId id) override;
  void unregisterHotKey(HotKeyRef hotKey) override;

 private Q_SLOTS:
  void activated(uint action);

 private:
  struct Registration {
    HotKeyRef ref;
    uint action = 0;
    HotKeyId id;
  };

  void release(const Registration& registration);

  const KeyboardMap& keyboard_;
  QDBusConnection bus_;
  std::vector<Registration> registrations_;
  std::uint64_t nextRef_ = 1;
};

}  // namespace quellmar::platform
