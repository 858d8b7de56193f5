#pragma once

#include "platform/notifications/DesktopNotifications.h"

#include <QObject>

#include <cstdint>
#include <memory>

namespace quellmar::platform {

// The notices of the session's notification server
// (org.freedesktop.Notifications, which GNOME Shell and Plasma serve).
class FreedesktopNotifications final : public QObject, public DesktopNotifications {
  Q_OBJECT

 public:
  static constexpr const char* service = "org.freedesktop.Notifications";
  static constexpr const char* path = "/org/freedesktop/Notifications";
  static constexpr const char* interface = "org.freedesktop.Notifications";

  // `appName` and `desktopEntry` name the sender to the server.
  FreedesktopNotifications(QString appName, QString desktopEntry);
  ~FreedesktopNotifications() override;

  void post(const std::u16string& text, std::optional<NoticeAction> action) override;
  void withdraw() override;

 private Q_SLOTS:
  void actionInvoked(uint id, const QString& key);
  void closed(uint id, uint reason);

 private:
  void answered(std::uint64_t posting, uint id);
  void close(uint id);

  QString appName_;
  QString desktopEntry_;
  // The notice the server showed last, and the one on its way.
  uint shown_ = 0;
  std::uint64_t posting_ = 0;
  std::optional<NoticeAction> action_;
};

}  // namespace quellmar::platform
