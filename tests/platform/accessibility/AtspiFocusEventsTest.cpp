/*
 * Feeds hand-made D-Bus signals to the tracker of accessibility focus and window events, then asks
 * what it remembers. Signals go in through take; focused and activated answer for a given set of
 * applications, and heardFrom lists applications by how recently they gained a focus. The tests
 * rely on arrival order, since both kinds of event are ranked by it. No bus is needed, because the
 * messages are built in memory.
 */
#include "platform/accessibility/linux/AtspiFocusEvents.h"

#include <QDBusVariant>
#include <gmock/gmock.h>

namespace quellmar::platform {
namespace {

using ::testing::ElementsAre;
using Seen = AtspiFocusEvents::Seen;

// A signal as it arrives from application `name` (the sender a bus sets).
QDBusMessage signalFrom(const std::string& name, const std::string& path, const char* interface, const char* member,
                        const QList<QVariant>& arguments = {}) {
  auto signal = QDBusMessage::createTargetedSignal(QString::fromStdString(name), QString::fromStdString(path),
                                                   QString::fromLatin1(interface), QString::fromLatin1(member));
  signal.setArguments(arguments);
  return signal;
}

// Builds the four arguments of a state change: the state's name, 1 for gained or 0 for lost, an
// unused number and a variant.
QDBusMessage stateChange(const std::string& name, const std::string& path, const char* state, int on) {
  return signalFrom(name, path, "org.a11y.atspi.Event.Object", "StateChanged",
                    {QString::fromLatin1(state), on, 0, QVariant::fromValue(QDBusVariant(0))});
}

// Joins application and path into one string, so that a single matcher checks both the objects and
// their order.
std::vector<std::string> paths(const std::vector<Seen>& seen) {
  std::vector<std::string> paths;
  for (const auto& one : seen) paths.push_back(one.object.application + " " + one.object.path);
  return paths;
}

TEST(AtspiFocusEvents, KeepsWhatHasTheFocusNewestFirst) {
  AtspiFocusEvents events;
  events.take(stateChange(":1.4", "/entry", "focused", 1));
  events.take(stateChange(":1.9", "/page/field", "focused", 1));
  events.take(stateChange(":1.4", "/view", "focused", 1));
  // The older Focus event also counts as gaining the focus. The button goes to the front here and
  // is taken out again by the next signal, so it is missing from the list below.
  events.take(signalFrom(":1.4", "/button", "org.a11y.atspi.Event.Focus", "Focus"));
  events.take(stateChange(":1.4", "/button", "focused", 0));
  // Objects of both applications are merged by arrival, not grouped by application: the view came
  // third, the field second, the entry first.
  EXPECT_THAT(paths(events.focused({":1.4", ":1.9"})), ElementsAre(":1.4 /view", ":1.9 /page/field", ":1.4 /entry"));
  EXPECT_THAT(paths(events.focused({":1.9"})), ElementsAre(":1.9 /page/field"));
  // Focused again, an object comes first once more, and only once.
  events.take(stateChange(":1.4", "/entry", "focused", 1));
  EXPECT_THAT(paths(events.focused({":1.4"})), ElementsAre(":1.4 /entry", ":1.4 /view"));
  EXPECT_TRUE(events.focused({":1.77"}).empty());
  // The entry's second focus made :1.4 the latest application again, ahead of :1.9.
  EXPECT_THAT(events.heardFrom(), ElementsAre(":1.4", ":1.9"));
  // An application whose every object lost the focus is not heard from.
  events.take(stateChange(":1.9", "/page/field", "focused", 0));
  EXPECT_THAT(events.heardFrom(), ElementsAre(":1.4"));
}

TEST(AtspiFocusEvents, KeepsAFewObjectsOfEachApplication) {
  AtspiFocusEvents events;
  for (int index = 0; index < 100; ++index) events.take(stateChange(":1.4", "/row/" + std::to_string(index), "focused", 1));
  const auto kept = events.focused({":1.4"});
  // Stops the test on a wrong count, before front() is called on what might be an empty list.
  ASSERT_EQ(kept.size(), AtspiFocusEvents::focusedPerApplication);
  // Of rows 0 to 99 the newest are kept, so the last one sent is in front.
  EXPECT_EQ(kept.front().object.path, "/row/99");
  // A thousand further applications, each with one focused object, exceed the limit on
  // applications and push :1.4 out.
  for (int index = 0; index < 1000; ++index) events.take(stateChange(":2." + std::to_string(index), "/a", "focused", 1));
  EXPECT_TRUE(events.focused({":1.4"}).empty()) << "the applications heard from longest ago are forgotten";
  EXPECT_EQ(events.focused({":2.999"}).size(), 1U);
  EXPECT_EQ(events.heardFrom().size(), AtspiFocusEvents::applications);
  EXPECT_EQ(events.heardFrom().front(), ":2.999");
}

TEST(AtspiFocusEvents, KeepsTheWindowActivatedLast) {
  AtspiFocusEvents events;
  events.take(stateChange(":1.4", "/main", "active", 1));
  events.take(stateChange(":1.4", "/view", "focused", 1));
  events.take(signalFrom(":1.4", "/dialog", "org.a11y.atspi.Event.Window", "Activate"));
  const auto activated = events.activated({":1.4"});
  ASSERT_TRUE(activated);
  EXPECT_EQ(activated->object.path, "/dialog");
  // Focus and activation share one sequence of order numbers, which lets a caller tell which of
  // the two happened later.
  EXPECT_GT(activated->order, events.focused({":1.4"}).front().order) << "the dialog came after the view's focus";
  // The main window's deactivation leaves the dialog's activation alone.
  events.take(stateChange(":1.4", "/main", "active", 0));
  // A deactivation clears the record just when it names the window that is held; /main was already
  // replaced by /dialog.
  EXPECT_EQ(events.activated({":1.4"})->object.path, "/dialog");
  events.take(signalFrom(":1.4", "/dialog", "org.a11y.atspi.Event.Window", "Deactivate"));
  EXPECT_EQ(events.activated({":1.4"}), std::nullopt);
}

TEST(AtspiFocusEvents, IgnoresOtherSignals) {
  AtspiFocusEvents events;
  events.take(stateChange(":1.4", "/label", "showing", 1));
  // A state change with no arguments must be passed over without reading the missing ones.
  events.take(signalFrom(":1.4", "/entry", "org.a11y.atspi.Event.Object", "StateChanged"));
  events.take(signalFrom(":1.4", "/entry", "org.a11y.atspi.Event.Object", "TextChanged",
                         {QStringLiteral("insert"), 0, 1, QVariant::fromValue(QDBusVariant(QStringLiteral("x")))}));
  // Interface and member are those of a valid focus signal, but the message is a method call, so
  // the message type must be checked as well.
  auto call = QDBusMessage::createMethodCall(":1.4", "/entry", "org.a11y.atspi.Event.Focus", "Focus");
  events.take(call);
  EXPECT_TRUE(events.focused({":1.4"}).empty());
  EXPECT_EQ(events.activated({":1.4"}), std::nullopt);
  EXPECT_TRUE(events.heardFrom().empty());
}

}  // namespace
}  // namespace quellmar::platform
