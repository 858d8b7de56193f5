/*
 * Follows the application in front over the accessibility bus, for desktops where windows have no
 * shared ids. Events and scans both propose a window; activate() checks it, finds its process and
 * desktop-entry id, and publish() stores it and tells the observers. The state sits in one
 * Follower on the main executor. Scans and activations let go of it before they wait, and a
 * generation counter makes a newer event win over a slower, older answer. Until the bus is
 * connected the front is none.
 */
#include "platform/workspace/linux/AtspiWorkspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QTimer>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/accessibility/linux/AccessibilityBusLink.h"
#include "platform/accessibility/linux/AccessibilityBusStatus.h"
#include "platform/accessibility/linux/AtspiEventRelay.h"
#include "platform/accessibility/linux/AtspiEvents.h"
#include "platform/accessibility/linux/AtspiObjects.h"
#include "platform/accessibility/linux/DBusCall.h"
#include "platform/concurrency/MainThread.h"
#include "platform/concurrency/Task.h"
#include "platform/log/Logger.h"
#include "platform/workspace/linux/DesktopEntryDirectory.h"
#include "platform/workspace/linux/ProcessApplicationID.h"

namespace quellmar::platform {
namespace {

using namespace std::chrono_literals;

// Each question to an application or a bus daemon; a frozen application
// costs only its own answer.
constexpr auto callLimit = 1500ms;
// Between two scans while no window is known to be in front.
constexpr auto lookAgainPause = 500ms;

// Applications keep their root object at this path. It is where a scan asks for windows, and what
// activate() expects as a top-level window's parent.
const QString applicationRoot = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString busDaemon = QStringLiteral("org.freedesktop.DBus");

QDBusMessage callOf(const QString& service, const QString& path, const QString& interface, const QString& method) {
  return QDBusMessage::createMethodCall(service, path, interface, method);
}

// The value comes back wrapped in a variant, which propertyValue() unpacks.
QDBusMessage propertyOf(const QString& service, const QString& path, const QString& name) {
  auto get = callOf(service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  get << accessibleInterface << name;
  return get;
}

QDBusMessage processOf(const QString& name) {
  auto ask = callOf(busDaemon, QStringLiteral("/org/freedesktop/DBus"), busDaemon,
                    QStringLiteral("GetConnectionUnixProcessID"));
  ask << name;
  return ask;
}

// An error or a timeout gives an invalid QVariant, which later reads as no parent or an empty
// name. The signature check guarantees that first() has an argument to return.
QVariant propertyValue(const QDBusMessage& reply) {
  if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("v")) return {};
  return qvariant_cast<QDBusVariant>(reply.arguments().first()).variant();
}

// Process 0 counts as unknown, which lets publish() use 0 for no window in front.
std::optional<pid_t> processIn(const QDBusMessage& reply) {
  if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("u")) return std::nullopt;
  const auto pid = reply.arguments().first().toUInt();
  if (pid == 0) return std::nullopt;
  return static_cast<pid_t>(pid);
}

// The window in front, and the accessible object that is its frame.
struct Front {
  RunningApplication application;
  // Bus and path together identify the window; events are matched against both.
  QString bus;
  QString path;
};

// What follows the bus: shared with the coroutines it starts, which hold it weakly.
class Follower : public std::enable_shared_from_this<Follower> {
 public:
  explicit Follower(asio::any_io_executor main) : main_(std::move(main)) {}

  // Separate from the constructor because weak_from_this() is empty until a shared_ptr owns the
  // follower.
  void start() {
    statusChanges_ = AccessibilityBusStatus::observe([weak = weak_from_this()] {
      if (const auto self = weak.lock()) self->follow();
    });
    follow();
  }

  std::optional<RunningApplication> front() {
    // Does not wait for the scan: its result arrives through publish(), so this call can still
    // answer none while a window is active.
    if (!front_) rescan();
    return front_ ? std::optional(front_->application) : std::nullopt;
  }

  Subscription observe(std::function<void(const std::optional<RunningApplication>&)> onActivate) {
    const int id = nextObserver_++;
    observers_->emplace(id, std::move(onActivate));
    return Subscription([observers = std::weak_ptr(observers_), id] {
      if (const auto list = observers.lock()) list->erase(id);
    });
  }

 private:
  // Connects (again, after the bus went away), listens and scans once.
  void follow() {
    // The listeners still stand on a live connection, so a scan is enough.
    if (connection_ && connection_->isConnected()) return rescan();
    spawn(main_, connect(weak_from_this()));
  }

  // Holds the follower only while the bus daemon answers (bounded).
  static asio::awaitable<void> connect(std::weak_ptr<Follower> weak) {
    auto self = weak.lock();
    // Status changes may arrive while a connection is being made; the flag keeps them from
    // starting a second one.
    if (!self || self->connecting_) co_return;
    self->connecting_ = true;
    const auto connection = co_await self->link_.connection(callLimit);
    self->connecting_ = false;
    if (!connection) {
      Logger::app().error("The accessibility bus cannot be reached, so the application in front is unknown");
      co_return;
    }
    self->listen(*connection);
    // Without this the coroutine would keep the follower alive through the whole scan.
    self.reset();
    co_await scan(weak);
  }

  void listen(QDBusConnection connection) {
    connection_ = connection;
    // Drops the listeners of the previous connection before new ones are added.
    events_.clear();
    const auto weak = weak_from_this();
    // Makes the handler for the two window events, whose meaning is fixed by their name: activate
    // passes true, deactivate false.
    const auto heard = [weak](bool active) {
      return [weak, active](const QDBusMessage& message) {
        if (const auto self = weak.lock()) self->heard(message.service(), message.path(), active);
      };
    };
    events_.push_back(listenToAtspiEvents(
        connection,
        {QStringLiteral("object:state-changed:active"), QStringLiteral("org.a11y.atspi.Event.Object"),
         QStringLiteral("StateChanged")},
        [weak](const QDBusMessage& message) {
          // The arguments start with the state's name and its new value: "active" with 1 means the
          // window became active, with 0 that it no longer is.
          const auto arguments = message.arguments();
          if (arguments.size() < 2 || arguments[0].toString() != QLatin1String("active")) return;
          if (const auto self = weak.lock()) self->heard(message.service(), message.path(), arguments[1].toInt() != 0);
        }));
    events_.push_back(listenToAtspiEvents(connection,
                                          {QStringLiteral("window:activate"), QStringLiteral("org.a11y.atspi.Event.Window"),
                                           QStringLiteral("Activate")},
                                          heard(true)));
    events_.push_back(listenToAtspiEvents(connection,
                                          {QStringLiteral("window:deactivate"),
                                           QStringLiteral("org.a11y.atspi.Event.Window"), QStringLiteral("Deactivate")},
                                          heard(false)));
    // A window that took the focus unannounced still tells of its field's
    // focus: an application out of front that focuses one is looked at.
    events_.push_back(listenToAtspiEvents(
        connection,
        {QStringLiteral("object:state-changed:focused"), QStringLiteral("org.a11y.atspi.Event.Object"),
         QStringLiteral("StateChanged")},
        [weak](const QDBusMessage& message) {
          // Only gaining the focus is of interest; a field that loses it says nothing about which
          // window is in front.
          const auto arguments = message.arguments();
          if (arguments.size() < 2 || arguments[0].toString() != QLatin1String("focused") || arguments[1].toInt() == 0)
            return;
          if (const auto self = weak.lock()) self->focusedIn(message.service());
        }));
    // An application that quits or crashes says nothing of its windows.
    nameOwners_ = std::make_unique<AtspiEventRelay>([weak](const QDBusMessage& message) {
      // The arguments are the name, its old owner and its new owner. An empty new owner means that
      // the name left the bus.
      const auto arguments = message.arguments();
      if (arguments.size() != 3 || !arguments[2].toString().isEmpty()) return;
      if (const auto self = weak.lock()) self->gone(arguments[0].toString());
    });
    connection.connect(busDaemon, QStringLiteral("/org/freedesktop/DBus"), busDaemon, QStringLiteral("NameOwnerChanged"),
                       nameOwners_.get(), SLOT(relay(QDBusMessage)));
  }

  void heard(const QString& bus, const QString& path, bool active) {
    if (active) {
      // Raising the generation abandons an activation still in progress. If window A got
      // generation 5 and window B then gets 6, A's late answers no longer match and are dropped.
      pending_ = {bus, path};
      spawn(main_, activate(weak_from_this(), bus, path, ++generation_));
      return;
    }
    // The window was deactivated before its activation finished, so that activation must not
    // publish it any more.
    if (pending_ == std::pair{bus, path}) {
      ++generation_;
      pending_.reset();
    }
    // A deactivation of some other window leaves the front alone. For the front itself, observers
    // hear none at once, and the scan then looks for a successor.
    if (front_ && front_->bus == bus && front_->path == path) {
      publish(std::nullopt);
      rescan();
    }
  }

  void focusedIn(const QString& bus) {
    // Focus moving within the application in front, or in one whose activation is under way, needs
    // no scan.
    if (front_ && front_->bus == bus) return;
    if (pending_ && pending_->first == bus) return;
    rescan();
  }

  void gone(const QString& bus) {
    // Both caches are keyed by bus name, so their entries lose their meaning with it.
    processes_.erase(bus);
    identifiers_.erase(bus);
    if (front_ && front_->bus == bus) {
      publish(std::nullopt);
      rescan();
    }
  }

  void rescan() {
    // A request during a scan is dropped, not queued. scan() tests the flag again, because several
    // may have been spawned before the first one ran.
    if (!connection_ || scanning_) return;
    spawn(main_, scan(weak_from_this()));
  }

  // A window can take the focus unannounced (a toolkit that makes its
  // accessible object only after the window took the focus): while none is
  // known to be in front, the windows are scanned again now and then.
  void lookAgainLater() {
    // One timer at a time, however many scans end without a window.
    if (lookingAgain_) return;
    lookingAgain_ = true;
    QTimer::singleShot(lookAgainPause, [weak = weak_from_this()] {
      const auto self = weak.lock();
      if (!self) return;
      self->lookingAgain_ = false;
      // Asked again when the timer fires, since an event may have brought a window during the
      // pause. A scan that finds nothing sets the next timer, so the search goes on until a window
      // turns up.
      if (!self->front_ && !self->pending_) self->rescan();
    });
  }

  // The first active top-level window of any application.
  static asio::awaitable<void> scan(std::weak_ptr<Follower> weak) {
    auto self = weak.lock();
    if (!self || !self->connection_ || self->scanning_) co_return;
    self->scanning_ = true;
    const auto connection = *self->connection_;
    // Remembered before the first question, so that any activation heard while the scan waits can
    // be told from the state it started with.
    const std::uint64_t generation = self->generation_;
    self.reset();
    auto listApplications = callOf(QStringLiteral("org.a11y.atspi.Registry"), applicationRoot, accessibleInterface,
                                   QStringLiteral("GetChildren"));
    const auto applications = co_await dbusCall(connection, std::move(listApplications), callLimit);
    // All calls are sent before the first reply is awaited, so their time limits run side by side:
    // three frozen applications cost about 1.5 seconds together, not 4.5.
    std::vector<QDBusPendingCall> windowLists;
    for (const auto& application :
         atspiObjectsOf(applications.arguments().value(0)).value_or(std::vector<AccessibleElement>{})) {
      const auto bus = QString::fromStdString(application.application);
      windowLists.push_back(connection.asyncCall(callOf(bus, applicationRoot, accessibleInterface,
                                                        QStringLiteral("GetChildren")),
                                                 static_cast<int>(callLimit.count())));
    }
    std::vector<AccessibleElement> windows;
    for (auto& pending : windowLists) {
      const auto list = co_await dbusReply(pending);
      // A reply that holds no readable list counts as no windows, so one failing application does
      // not end the scan.
      for (auto& window : atspiObjectsOf(list.arguments().value(0)).value_or(std::vector<AccessibleElement>{}))
        windows.push_back(std::move(window));
    }
    // Sent together like the lists above; states[i] belongs to windows[i], so both must keep the
    // same order.
    std::vector<QDBusPendingCall> states;
    for (const auto& window : windows)
      states.push_back(connection.asyncCall(callOf(QString::fromStdString(window.application),
                                                   QString::fromStdString(window.path), accessibleInterface,
                                                   QStringLiteral("GetState")),
                                            static_cast<int>(callLimit.count())));
    std::optional<AccessibleElement> active;
    for (std::size_t index = 0; index < states.size(); ++index) {
      const auto state = co_await dbusReply(states[index]);
      const auto set = statesOf(state.arguments().value(0));
      // The first active window in list order wins; the remaining replies are still awaited.
      if (!active && set && set->has(atspi::State::active)) active = windows[index];
    }
    self = weak.lock();
    if (!self) co_return;
    self->scanning_ = false;
    // Nothing is active, in front or on its way, so no event may come to start another scan.
    if (!active && !self->front_ && !self->pending_) self->lookAgainLater();
    // An event heard meanwhile is newer than the scan.
    if (!active || self->generation_ != generation || self->front_) co_return;
    const auto bus = QString::fromStdString(active->application);
    const auto path = QString::fromStdString(active->path);
    // Recorded as an event would be, so that a deactivation heard from here on cancels this
    // candidate too.
    self->pending_ = {bus, path};
    const auto next = ++self->generation_;
    self.reset();
    co_await activate(weak, bus, path, next);
  }

  // Makes the window `path` of `bus` the front once its process and
  // application are known, unless a later event came first.
  static asio::awaitable<void> activate(std::weak_ptr<Follower> weak, QString bus, QString path,
                                        std::uint64_t generation) {
    auto self = weak.lock();
    if (!self || !self->connection_) co_return;
    const auto connection = *self->connection_;
    // A bus name seen before skips the question to the bus daemon.
    const auto knownProcess = self->processes_.find(bus);
    std::optional<pid_t> process;
    if (knownProcess != self->processes_.end()) process = knownProcess->second;
    self.reset();
    // These three are sent at once and awaited further down, so they overlap with the question for
    // the process.
    auto parentCall = connection.asyncCall(propertyOf(bus, path, QStringLiteral("Parent")),
                                           static_cast<int>(callLimit.count()));
    auto titleCall = connection.asyncCall(propertyOf(bus, path, QStringLiteral("Name")),
                                          static_cast<int>(callLimit.count()));
    auto nameCall = connection.asyncCall(propertyOf(bus, applicationRoot, QStringLiteral("Name")),
                                         static_cast<int>(callLimit.count()));
    if (!process) {
      auto askOwner = processOf(bus);
      const auto owner = co_await dbusCall(connection, std::move(askOwner), callLimit);
      process = processIn(owner);
    }
    const auto parentReply = co_await dbusReply(parentCall);
    const auto titleReply = co_await dbusReply(titleCall);
    const auto nameReply = co_await dbusReply(nameCall);
    const auto parent = atspiObjectOf(propertyValue(parentReply));
    // Only a top-level window's activity tells the front: a table's active
    // cell does not.
    if (!process || !parent || parent->application != bus.toStdString() ||
        parent->path != applicationRoot.toStdString())
      co_return;
    std::optional<std::string> identifier;
    self = weak.lock();
    if (!self) co_return;
    // Stored only after the parent check, even if a newer event has overtaken this activation, as
    // it holds for the whole application.
    self->processes_[bus] = *process;
    // A stored none also counts as identified, so an application without a desktop entry is not
    // looked up again at every activation.
    const auto known = self->identifiers_.find(bus);
    const bool identified = known != self->identifiers_.end();
    if (identified) identifier = known->second;
    self.reset();
    if (!identified) {
      // The costly part, with questions to the session bus; it runs once the cache has no entry
      // for this bus name.
      const auto owned = co_await ownedBusNames(*process);
      self = weak.lock();
      if (!self) co_return;
      identifier = applicationIDOfProcess(*process, propertyValue(nameReply).toString().toStdString(), owned,
                                          self->entries_);
      self->identifiers_[bus] = identifier;
      self.reset();
    }
    self = weak.lock();
    // Has to come after the last wait: any event during the questions above may have raised the
    // generation.
    if (!self || self->generation_ != generation) co_return;
    self->pending_.reset();
    // The window id is 0 because Wayland clients share none; the title tells the windows of one
    // process apart.
    self->publish(Front{{*process, identifier, 0, propertyValue(titleReply).toString().toStdString()}, bus, path});
  }

  // The well-known names `process` owns on the session bus that name a
  // desktop entry.
  static asio::awaitable<std::vector<std::string>> ownedBusNames(pid_t process) {
    // Applications own their well-known names on the session bus, not on the accessibility bus
    // that the rest of the follower uses.
    auto session = QDBusConnection::sessionBus();
    auto listNames = callOf(busDaemon, QStringLiteral("/org/freedesktop/DBus"), busDaemon, QStringLiteral("ListNames"));
    const auto listed = co_await dbusCall(session, std::move(listNames), callLimit);
    const DesktopEntryDirectory entries;
    std::vector<std::string> candidates;
    std::vector<QDBusPendingCall> owners;
    for (const auto& name : listed.arguments().value(0).toStringList()) {
      // Filtering by desktop entry first keeps the number of owner questions small.
      if (!applicationIDOfBusName(name.toStdString(), entries)) continue;
      candidates.push_back(name.toStdString());
      owners.push_back(session.asyncCall(processOf(name), static_cast<int>(callLimit.count())));
    }
    std::vector<std::string> owned;
    for (std::size_t index = 0; index < owners.size(); ++index) {
      const auto owner = co_await dbusReply(owners[index]);
      // An unanswered question gives none, which equals no process, so that name is left out.
      if (processIn(owner) == process) owned.push_back(candidates[index]);
    }
    co_return owned;
  }

  void publish(std::optional<Front> front) {
    const auto processOf = [](const std::optional<Front>& window) {
      return window ? window->application.processID : 0;
    };
    // Observers are told of a change of process, not of window. Going from one window of process
    // 4120 to another updates front_ silently; going from 4120 to none calls them with none.
    const bool moved = processOf(front) != processOf(front_);
    // Set before the observers run, so that one which asks for the frontmost application gets the
    // new answer.
    front_ = std::move(front);
    if (!moved) return;
    const auto now = front_ ? std::optional(front_->application) : std::nullopt;
    // A copy, because an observer may add or remove subscriptions while it is called.
    const auto observers = *observers_;
    for (const auto& [id, observer] : observers) observer(now);
  }

  using Observers = std::map<int, std::function<void(const std::optional<RunningApplication>&)>>;
  asio::any_io_executor main_;
  AccessibilityBusLink link_;
  // Empty until the first connection; scans and activations do nothing without it.
  std::optional<QDBusConnection> connection_;
  bool connecting_ = false;
  bool scanning_ = false;
  bool lookingAgain_ = false;
  std::vector<Subscription> events_;
  std::unique_ptr<AtspiEventRelay> nameOwners_;
  Subscription statusChanges_;
  // Goes up with each new candidate and when a pending one is withdrawn. An activation may publish
  // only while its own number is still the current one.
  std::uint64_t generation_ = 0;
  // Bus and path of the latest candidate not yet published; it also holds back repeated scans.
  std::optional<std::pair<QString, QString>> pending_;
  std::optional<Front> front_;
  std::map<QString, pid_t> processes_;
  // None as a value means that the lookup was made and found no identifier.
  std::map<QString, std::optional<std::string>> identifiers_;
  DesktopEntryDirectory entries_;
  // Shared so that subscriptions can hold it weakly and outlive the follower.
  std::shared_ptr<Observers> observers_ = std::make_shared<Observers>();
  int nextObserver_ = 0;
};

// Checks the thread and passes the questions on to the follower.
class AtspiWorkspace final : public Workspace {
 public:
  explicit AtspiWorkspace(asio::any_io_executor main) : follower_(std::make_shared<Follower>(std::move(main))) {
    follower_->start();
  }

  std::optional<RunningApplication> frontmostApplication() override {
    assertMainThread();
    return follower_->front();
  }

  Subscription observeActivation(std::function<void(const std::optional<RunningApplication>&)> onActivate) override {
    assertMainThread();
    return follower_->observe(std::move(onActivate));
  }

  // These three questions concern X11 window ids and root coordinates. This workspace hands out
  // only window 0, so it has no answer to give.
  std::optional<Point> rootPosition(std::uint32_t) override { return std::nullopt; }
  std::optional<Rect> windowFrame(std::uint32_t) override { return std::nullopt; }
  std::optional<Rect> workArea() override { return std::nullopt; }

 private:
  // The lasting owner: timers, listeners and coroutines hold the follower weakly, so following
  // ends with the workspace, at the latest when a connection attempt under way returns.
  std::shared_ptr<Follower> follower_;
};

}  // namespace

// Following starts during construction, and the coroutines are spawned on `main`.
std::unique_ptr<Workspace> makeAtspiWorkspace(asio::any_io_executor main) {
  return std::make_unique<AtspiWorkspace>(std::move(main));
}

}  // namespace quellmar::platform
