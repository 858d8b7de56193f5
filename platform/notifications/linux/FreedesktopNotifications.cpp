/*
 * Shows one notice at a time through the session bus, without blocking on the server. A call to
 * post sends Notify and returns; the server's reply later brings the id, which shown_ keeps for
 * replacing, closing and matching signals. Because replies come late, posting_ numbers each post
 * and withdrawal, and a reply with an older number no longer counts.
 */
#include "platform/notifications/linux/FreedesktopNotifications.h"

#include "platform/concurrency/MainThread.h"
#include "platform/log/Logger.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace quellmar::platform {

namespace {

// The key of the notice's own button; "default" is a click on the notice.
const QString actionKey = QStringLiteral("quellmar-action");
const QString defaultKey = QStringLiteral("default");
// The urgencies notification servers know: a critical notice stays
// until it is closed.
constexpr unsigned char normalUrgency = 1, criticalUrgency = 2;

// Builds the message only; the caller appends the arguments in the order the method expects and
// sends it.
QDBusMessage call(const char* method) {
  return QDBusMessage::createMethodCall(FreedesktopNotifications::service, FreedesktopNotifications::path,
                                        FreedesktopNotifications::interface, QString::fromLatin1(method));
}

}  // namespace

FreedesktopNotifications::FreedesktopNotifications(QString appName, QString desktopEntry)
    : appName_(std::move(appName)), desktopEntry_(std::move(desktopEntry)) {
  // Qt finds the slots by these signature strings at run time, so a changed slot parameter must be
  // changed here too.
  auto bus = QDBusConnection::sessionBus();
  bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint, QString)));
  bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this, SLOT(closed(uint, uint)));
}

FreedesktopNotifications::~FreedesktopNotifications() { withdraw(); }

void FreedesktopNotifications::post(const std::u16string& text, std::optional<NoticeAction> action) {
  assertMainThread();
  const std::uint64_t posting = ++posting_;
  QStringList actions;
  // The list alternates key and label, so one action gives four entries.
  if (action) actions << defaultKey << QString::fromStdU16String(action->title) << actionKey
                      << QString::fromStdU16String(action->title);
  QVariantMap hints{{QStringLiteral("desktop-entry"), desktopEntry_},
                    {QStringLiteral("urgency"), QVariant::fromValue(action ? criticalUrgency : normalUrgency)},
                    {QStringLiteral("transient"), !action.has_value()}};
  auto message = call("Notify");
  // The second argument is the id to replace, 0 for a new notice. The last is the timeout: 0 keeps
  // the notice until it is closed, -1 leaves the time to the server.
  message << appName_ << shown_ << desktopEntry_ << appName_ << QString::fromStdU16String(text) << actions << hints
          << (action ? 0 : -1);
  action_ = std::move(action);
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message), this);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, posting] {
    watcher->deleteLater();
    const QDBusPendingReply<uint> reply = *watcher;
    if (reply.isError()) {
      Logger::app().error("The desktop did not show a notice: {}", reply.error().message().toStdString());
      return;
    }
    answered(posting, reply.value());
  });
}

void FreedesktopNotifications::answered(std::uint64_t posting, uint id) {
  // A notice withdrawn or replaced while on its way is closed as it comes.
  if (posting != posting_) {
    // Post, then withdraw: the reply to posting 1 finds posting_ at 2 and shown_ at 0, so its id 7
    // is closed. An id equal to shown_ stays, since the newer post replaces that same notice.
    if (id != shown_) close(id);
    return;
  }
  shown_ = id;
}

void FreedesktopNotifications::withdraw() {
  ++posting_;
  action_.reset();
  if (shown_) close(std::exchange(shown_, 0));
}

void FreedesktopNotifications::close(uint id) {
  auto message = call("CloseNotification");
  message << id;
  QDBusConnection::sessionBus().asyncCall(message);
}

void FreedesktopNotifications::actionInvoked(uint id, const QString& key) {
  if (id != shown_ || !action_ || (key != actionKey && key != defaultKey)) return;
  // A copy, because the action may call post or withdraw, which replaces or resets action_ while
  // the function still runs.
  const auto press = action_->onPress;
  if (press) press();
}

void FreedesktopNotifications::closed(uint id, uint) {
  // The next post then asks for a new notice instead of replacing a closed one.
  if (id == shown_) shown_ = 0;
}

}  // namespace quellmar::platform
