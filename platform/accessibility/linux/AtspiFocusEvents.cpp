/*
 * Keeps a memory of focus and window activation per application, fed by bus signals. listen opens
 * a connection of its own, ties the signals to the Receiver's slot and then asks the registry for
 * the events; the slot hands each signal to take, which sorts it into gained, lost or
 * windowChanged. Those work on records_, numbering events with one rising counter, so that
 * focused, activated and heardFrom can compare them across applications. The queries read the
 * records and ask nothing over the bus: they return what was announced, not a verified state.
 */
#include "platform/accessibility/linux/AtspiFocusEvents.h"

#include "platform/accessibility/linux/AccessibilityBusStatus.h"
#include "platform/accessibility/linux/DBusCall.h"
#include "platform/concurrency/MainThread.h"

#include <QDBusConnection>
#include <QObject>

#include <algorithm>
#include <array>

namespace quellmar::platform {

namespace {

constexpr const char* objectEvents = "org.a11y.atspi.Event.Object";
constexpr const char* windowEvents = "org.a11y.atspi.Event.Window";
constexpr const char* focusEvents = "org.a11y.atspi.Event.Focus";

struct Subscription {
  const char* interface;
  const char* member;
};

constexpr std::array<Subscription, 4> subscriptions{{
    {objectEvents, "StateChanged"},
    {windowEvents, "Activate"},
    {windowEvents, "Deactivate"},
    {focusEvents, "Focus"},
}};

// The names the registry knows the events by, as toolkits match them.
constexpr std::array<const char*, 5> registeredEvents{
    "object:state-changed:focused", "object:state-changed:active", "window:activate", "window:deactivate", "focus:"};

}  // namespace

// Qt delivers a bus's signals to a slot only.
class AtspiFocusEvents::Receiver final : public QObject {
  Q_OBJECT
 public:
  explicit Receiver(AtspiFocusEvents& events) : events_(events) {}

 public Q_SLOTS:
  void event(const QDBusMessage& signal) { events_.take(signal); }

 private:
  AtspiFocusEvents& events_;
};

AtspiFocusEvents::AtspiFocusEvents() : receiver_(std::make_unique<Receiver>(*this)) {}

AtspiFocusEvents::~AtspiFocusEvents() {
  // Qt keeps named connections in a table of its own, so the name has to be given back for this
  // one to close.
  if (connection_) QDBusConnection::disconnectFromBus(*connection_);
}

asio::awaitable<bool> AtspiFocusEvents::listen(std::chrono::milliseconds timeout) {
  assertMainThread();
  if (connection_ && QDBusConnection(*connection_).isConnected()) co_return true;
  const auto address = co_await AccessibilityBusStatus::address(timeout);
  if (!address) co_return false;
  // Two calls may both pass the first check and wait for the address; the one that resumes second
  // finds the connection the other made and keeps it.
  if (connection_ && QDBusConnection(*connection_).isConnected()) co_return true;  // listening meanwhile
  if (connection_) QDBusConnection::disconnectFromBus(*connection_);
  static int made = 0;
  // Qt hands back the existing connection for a name it knows, so a fresh number makes a reconnect
  // open a new one.
  const auto name = QStringLiteral("quellmar-accessibility-events-%1").arg(++made);
  auto bus = QDBusConnection::connectToBus(QString::fromStdString(*address), name);
  if (!bus.isConnected()) {
    QDBusConnection::disconnectFromBus(name);
    connection_.reset();
    co_return false;
  }
  connection_ = name;
  for (const auto& [interface, member] : subscriptions)
    bus.connect(QString(), QString(), QString::fromLatin1(interface), QString::fromLatin1(member), receiver_.get(),
                SLOT(event(QDBusMessage)));
  std::vector<QDBusPendingCall> registered;
  for (const auto* event : registeredEvents) {
    auto call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"),
                                               QStringLiteral("/org/a11y/atspi/registry"),
                                               QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
    // No properties wanted; an empty bus name: every application's.
    call << QString::fromLatin1(event) << QStringList() << QString();
    // The calls are all sent before the first reply is awaited, so the timeouts overlap instead of
    // adding up.
    registered.push_back(bus.asyncCall(call, static_cast<int>(timeout.count())));
  }
  bool answered = true;
  // The await stands left of && so that the remaining replies are still awaited after one has
  // failed; the other way round it would be skipped.
  for (auto& call : registered) answered = (co_await dbusReply(call)).type() == QDBusMessage::ReplyMessage && answered;
  co_return answered;
}

// Finds or makes the record and stamps it with the next event number, which callers reuse as the
// order of what they store. With 256 records held, a new name first evicts the one stamped longest
// ago, leaving 255, and then brings the count back to 256. A later call may erase the record, so
// the reference must not be kept across one.
AtspiFocusEvents::Record& AtspiFocusEvents::recordOf(const std::string& name) {
  auto found = records_.find(name);
  if (found == records_.end()) {
    if (records_.size() >= applications) {
      const auto oldest = std::ranges::min_element(records_, {}, [](const auto& entry) { return entry.second.last; });
      records_.erase(oldest);
    }
    found = records_.emplace(name, Record{}).first;
  }
  found->second.last = ++next_;
  return found->second;
}

void AtspiFocusEvents::gained(const std::string& name, const std::string& path) {
  auto& record = recordOf(name);
  // Dropping the older entry first keeps a path in the list once. Focusing a, b, c, d and e in
  // turn leaves e, d, c, b; focusing c again then gives c, e, d, b.
  std::erase_if(record.focused, [&](const Seen& seen) { return seen.object.path == path; });
  record.focused.push_front({{name, path, std::nullopt}, record.last});
  if (record.focused.size() > focusedPerApplication) record.focused.pop_back();
}

void AtspiFocusEvents::lost(const std::string& name, const std::string& path) {
  // A loss neither makes nor stamps a record, so it evicts no other application and does not make
  // this one look recently heard.
  const auto found = records_.find(name);
  if (found == records_.end()) return;
  std::erase_if(found->second.focused, [&](const Seen& seen) { return seen.object.path == path; });
}

void AtspiFocusEvents::windowChanged(const std::string& name, const std::string& path, bool active) {
  auto& record = recordOf(name);
  // If window b activates before the deactivation of a arrives, the paths differ and b stays
  // recorded.
  if (active) record.window = Seen{{name, path, std::nullopt}, record.last};
  else if (record.window && record.window->object.path == path) record.window.reset();
}

void AtspiFocusEvents::take(const QDBusMessage& signal) {
  // The sender's name is the key of the records, so a signal without one cannot be filed.
  if (signal.type() != QDBusMessage::SignalMessage || signal.service().isEmpty()) return;
  const auto name = signal.service().toStdString();
  const auto path = signal.path().toStdString();
  const auto interface = signal.interface();
  const auto member = signal.member();
  // A signal of this interface counts as a gain whatever its arguments; losses come as state
  // changes.
  if (interface == QLatin1String(focusEvents)) {
    gained(name, path);
    return;
  }
  if (interface == QLatin1String(windowEvents)) {
    windowChanged(name, path, member == QLatin1String("Activate"));
    return;
  }
  const auto arguments = signal.arguments();
  if (interface != QLatin1String(objectEvents) || member != QLatin1String("StateChanged") || arguments.size() < 2)
    return;
  const auto kind = arguments[0].toString();
  const bool on = arguments[1].toInt() != 0;
  if (kind == QLatin1String("focused")) {
    if (on) gained(name, path);
    else lost(name, path);
  } else if (kind == QLatin1String("active")) {
    windowChanged(name, path, on);
  }
}

std::vector<AtspiFocusEvents::Seen> AtspiFocusEvents::focused(const std::vector<std::string>& names) const {
  std::vector<Seen> seen;
  for (const auto& name : names) {
    if (const auto found = records_.find(name); found != records_.end())
      seen.insert(seen.end(), found->second.focused.begin(), found->second.focused.end());
  }
  // Each application's list is newest first already, but several lists one after the other have to
  // be merged by number.
  std::ranges::sort(seen, std::ranges::greater{}, &Seen::order);
  return seen;
}

std::vector<std::string> AtspiFocusEvents::heardFrom() const {
  std::vector<std::pair<std::uint64_t, std::string>> heard;
  // A record can hold nothing, after a deactivation or once its focused objects were lost, and
  // such an application is left out.
  for (const auto& [name, record] : records_)
    if (!record.focused.empty() || record.window) heard.emplace_back(record.last, name);
  // Pairs compare by number first, and each stamp is a new number, so the name does not decide the
  // order.
  std::ranges::sort(heard, std::ranges::greater{});
  std::vector<std::string> names;
  for (auto& [last, name] : heard) names.push_back(std::move(name));
  return names;
}

std::optional<AtspiFocusEvents::Seen> AtspiFocusEvents::activated(const std::vector<std::string>& names) const {
  std::optional<Seen> latest;
  for (const auto& name : names) {
    const auto found = records_.find(name);
    if (found == records_.end() || !found->second.window) continue;
    if (!latest || found->second.window->order > latest->order) latest = found->second.window;
  }
  return latest;
}

}  // namespace quellmar::platform

#include "AtspiFocusEvents.moc"
