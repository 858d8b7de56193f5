/*
 * Sends pictures to GNOME Shell over the session bus, one call at a time. show() sends at once
 * when none travels and otherwise keeps just the newest in `waiting_`. answered() runs on a reply,
 * an error or a timeout, and sends what waits.
 */
#include "platform/gnomeshell/linux/GnomeShellPicture.h"

#include "platform/concurrency/MainThread.h"
#include "platform/gnomeshell/linux/QuellmarShellBus.h"
#include "platform/log/Logger.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

#include <cmath>

namespace quellmar::platform {

namespace {

QDBusMessage call(const char* method) {
  return QDBusMessage::createMethodCall(quellmar_shell::service, quellmar_shell::path, quellmar_shell::interface, method);
}

}  // namespace

void GnomeShellPicture::show(const Rect& frame, Picture picture) {
  assertMainThread();
  Waiting shown{frame, std::move(picture)};
  if (travelling_) {
    waiting_ = std::move(shown);
    return;
  }
  send(std::move(shown));
}

void GnomeShellPicture::send(Waiting shown) {
  auto message = call("ShowOverlay");
  const auto& picture = shown.picture;
  message << static_cast<int>(std::lround(shown.frame.minX())) << static_cast<int>(std::lround(shown.frame.minY()))
          << picture.width << picture.height
          << QByteArray(reinterpret_cast<const char*>(picture.pixels.data()),
                        static_cast<qsizetype>(picture.pixels.size() * sizeof(std::uint32_t)));
  travelling_ = true;
  auto* watcher = new QDBusPendingCallWatcher(
      QDBusConnection::sessionBus().asyncCall(message, static_cast<int>(timeout.count())));
  // The watcher may outlive this object; the weak pointer expires with `self_`, so a late answer
  // is then ignored.
  std::weak_ptr<GnomeShellPicture*> weak = self_;
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [weak, watcher] {
    watcher->deleteLater();
    if (const auto self = weak.lock()) (*self)->answered(watcher->isError());
  });
}

void GnomeShellPicture::answered(bool failed) {
  travelling_ = false;
  // Logs the first failure of a run only; a success in between arms the message again.
  if (failed && !failing_) Logger::overlay().error("GNOME Shell did not show the overlay");
  failing_ = failed;
  if (!waiting_) return;
  auto next = std::move(*waiting_);
  waiting_.reset();
  send(std::move(next));
}

void GnomeShellPicture::hide() {
  assertMainThread();
  // Otherwise the answer still under way would send this picture after the hide. `travelling_`
  // stays set until that answer comes.
  waiting_.reset();
  QDBusConnection::sessionBus().asyncCall(call("HideOverlay"), static_cast<int>(timeout.count()));
}

}  // namespace quellmar::platform
