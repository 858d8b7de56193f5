#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/HotKeyHandlerChain.h"
#include "platform/input/KeyboardMap.h"

namespace quellmar::platform {

// Hot keys registered with KDE's global shortcuts service
// (org.kde.kglobalaccel) as the actions of one component: each
// combination is an action that has it as its only key, whatever the
// service saved for that action before; its presses come back as the
// component's globalShortcutPressed. Unregistering removes the action, so
// the key is free again. Each call waits at most callLimit for the service.
// Main thread only.
class KGlobalAccelHotKeys final : public QObject, public HotKeyHandlerChain {
  Q_OBJECT

 public:
  static constexpr auto callLimit = std::chrono::milliseconds(1000);

  // Registers as `component` ("dev.kestrov.quellmar") on `bus`; fails,
  // described, when the service does not answer.
  static std::expected<std::unique_ptr<KGlobalAccelHotKeys>, std::string> create(const KeyboardMap& keyboard,
                                                                                 QDBusConnection bus,
                                                                                 std::string component);
  ~KGlobalAccelHotKeys() override;

  std::expected<HotKeyRef, HotKeyStatus> registerHotKey(std::uint32_t virtualKeyCode, std::uint32_t modifiers,
                                                        HotKeyId id) override;
  void unregisterHotKey(HotKeyRef hotKey) override;

  // The combination as the service takes it, a Qt key code with Qt's
  // modifier bits; none when this keyboard has no such key or Qt names no
  // key for its symbol.
  static std::optional<int> qtKeyCode(const KeyboardMap& keyboard, std::uint32_t virtualKeyCode,
                                      std::uint32_t modifiers);

 private Q_SLOTS:
  void pressed(const QString& component, const QString& action, qlonglong timestamp);

 private:
  struct Registration {
    HotKeyRef ref;
    int key = 0;
    HotKeyId id;
    QString action;
  };

  KGlobalAccelHotKeys(const KeyboardMap& keyboard, QDBusConnection bus, QString component);
  QStringList actionId(const Registration& registration) const;
  QDBusMessage call(const QString& method, const QList<QVariant>& arguments);
  void unregister(const Registration& registration);

  const KeyboardMap& keyboard_;
  QDBusConnection bus_;
  QString component_;
  std::vector<Registration> registrations_;
  std::uint64_t nextRef_ = 1;
};

}  // namespace quellmar::platform
