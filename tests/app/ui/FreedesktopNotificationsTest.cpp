/*
 * Runs the notifier against a recording server on the real session bus. A post arrives in the
 * server's Notify slot, the id travels back as the reply, and button presses return as
 * ActionInvoked signals. Both ends work through this thread's event loop, so the tests have to
 * wait after each step for messages to pass. The moc include at the end is needed because a
 * Q_OBJECT class is defined in this source.
 */
#include <gtest/gtest.h>

#include "platform/notifications/linux/FreedesktopNotifications.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTest>

namespace quellmar {
namespace {

using platform::FreedesktopNotifications;

// A notification server on the session bus, on a connection of its own,
// that records what it is asked and answers ids from 1.
class NotificationServer final : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  struct Notified {
    QString appName;
    uint replaces = 0;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int timeout = 0;
    uint id = 0;
  };

  NotificationServer() : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("server"))) {
    bus_.registerObject(FreedesktopNotifications::path, this, QDBusConnection::ExportAllSlots);
    registered = bus_.registerService(FreedesktopNotifications::service);
  }
  // The name is given up and the connection dropped, so that the next test's server can connect
  // and register under the same names.
  ~NotificationServer() override {
    bus_.unregisterService(FreedesktopNotifications::service);
    QDBusConnection::disconnectFromBus(QStringLiteral("server"));
  }

  // The signal goes out over the bus and not straight to the notifier, so its effect shows only
  // once the event loop has run.
  void invoke(uint id, const QString& key) {
    auto signal = QDBusMessage::createSignal(FreedesktopNotifications::path, FreedesktopNotifications::interface,
                                             QStringLiteral("ActionInvoked"));
    signal << id << key;
    bus_.send(signal);
  }

  bool registered = false;
  std::vector<Notified> notified;
  std::vector<uint> closed;

 public Q_SLOTS:
  // The slot is exported as the D-Bus method, so its name and parameter types are the protocol's.
  // The two strings that go unrecorded have to stay in the list.
  uint Notify(const QString& appName, uint replaces, const QString&, const QString&, const QString& body,
              const QStringList& actions, const QVariantMap& hints, int timeout) {
    // A replacing notice keeps its id: the first post gets 1, and a second with replaces 1 gets 1
    // again, leaving lastId_ at 1.
    const uint id = replaces ? replaces : ++lastId_;
    notified.push_back({appName, replaces, body, actions, hints, timeout, id});
    return id;
  }
  void CloseNotification(uint id) { closed.push_back(id); }

 private:
  QDBusConnection bus_;
  uint lastId_ = 0;
};

class FreedesktopNotificationsTest : public ::testing::Test {
 protected:
  // Registration fails if another program holds the name, and the assertion then keeps the test
  // body from running.
  void SetUp() override { ASSERT_TRUE(server.registered) << "the session bus takes the server's name"; }

  // Declared before the notifier, so the server is there first and goes last.
  NotificationServer server;
  FreedesktopNotifications notices{QStringLiteral("Quellmar"), QStringLiteral("dev.kestrov.quellmar")};
};

TEST_F(FreedesktopNotificationsTest, AMessageFadesANoticeWithAButtonStaysAndReplacesIt) {
  notices.post(u"Fixed 3 mistakes.", std::nullopt);
  QTRY_COMPARE_WITH_TIMEOUT(server.notified.size(), 1u, 3000);
  const auto& plain = server.notified[0];
  EXPECT_EQ(plain.appName, "Quellmar");
  EXPECT_EQ(plain.replaces, 0u);
  EXPECT_EQ(plain.body, "Fixed 3 mistakes.");
  EXPECT_TRUE(plain.actions.isEmpty());
  EXPECT_EQ(plain.hints.value("urgency").value<uchar>(), 1);
  EXPECT_TRUE(plain.hints.value("transient").toBool());
  EXPECT_EQ(plain.hints.value("desktop-entry").toString(), "dev.kestrov.quellmar");
  EXPECT_EQ(plain.timeout, -1) << "the server's own time";
  // The server records a notice before its reply is back. This wait lets the id reach the
  // notifier, which needs it to replace the notice in the next post.
  QTest::qWait(50);

  int presses = 0;
  notices.post(u"Correcting\u2026", platform::NoticeAction{u"Cancel", [&] { ++presses; }});
  QTRY_COMPARE_WITH_TIMEOUT(server.notified.size(), 2u, 3000);
  const auto& lasting = server.notified[1];
  EXPECT_EQ(lasting.replaces, plain.id) << "one notice at a time";
  EXPECT_EQ(lasting.body, QString::fromStdU16String(u"Correcting\u2026"));
  // Actions come as pairs of key and label. Two keys share the label Cancel: "default" for a click
  // on the notice itself, and the other for its button.
  EXPECT_EQ(lasting.actions, (QStringList{"default", "Cancel", "quellmar-action", "Cancel"}));
  EXPECT_EQ(lasting.hints.value("urgency").value<uchar>(), 2) << "critical: stays until closed";
  EXPECT_FALSE(lasting.hints.value("transient").toBool());
  EXPECT_EQ(lasting.timeout, 0) << "never expires";
  QTest::qWait(50);

  // Its button and a click on it cancel; another notice's do not.
  server.invoke(lasting.id, QStringLiteral("quellmar-action"));
  QTRY_COMPARE_WITH_TIMEOUT(presses, 1, 3000);
  server.invoke(lasting.id, QStringLiteral("default"));
  QTRY_COMPARE_WITH_TIMEOUT(presses, 2, 3000);
  server.invoke(lasting.id + 7, QStringLiteral("quellmar-action"));
  // A press that must not happen cannot be polled for, so the signal gets a fixed time to arrive
  // before the count is checked.
  QTest::qWait(100);
  EXPECT_EQ(presses, 2);

  notices.withdraw();
  QTRY_COMPARE_WITH_TIMEOUT(server.closed.size(), 1u, 3000);
  EXPECT_EQ(server.closed[0], lasting.id);
  server.invoke(lasting.id, QStringLiteral("quellmar-action"));
  QTest::qWait(100);
  EXPECT_EQ(presses, 2) << "a withdrawn notice cancels nothing";
}

TEST_F(FreedesktopNotificationsTest, ANoticeWithdrawnOnItsWayIsClosedWhenItsIdComes) {
  notices.post(u"Correcting\u2026", platform::NoticeAction{u"Cancel", [] {}});
  // No event loop runs between the two calls, so the notice has no id yet when it is withdrawn.
  // The close can follow only once the reply to the post brings one.
  notices.withdraw();
  QTRY_COMPARE_WITH_TIMEOUT(server.closed.size(), 1u, 3000);
  // The post still went out, exactly once, and the id closed is the one it was given.
  ASSERT_EQ(server.notified.size(), 1u);
  EXPECT_EQ(server.closed[0], server.notified[0].id);
}

}  // namespace
}  // namespace quellmar

#include "FreedesktopNotificationsTest.moc"
