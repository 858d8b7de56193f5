/*
 * Lets one copy per session bus serve launch requests, and passes a later copy's request to it.
 * claim() puts the object on the bus, then tries in turn to take the name and to deliver the
 * request to its holder, until one succeeds or the patience runs out. In the copy that wins, bus
 * calls arrive at BusObject and go through request(), which queues them until serve() supplies the
 * function that performs them.
 */
#include "app/root/SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>

#include <fmt/format.h>

#include <chrono>
#include <thread>

#include "platform/concurrency/MainThread.h"

namespace quellmar {
namespace {

using namespace std::chrono_literals;

const QString applicationInterface = QStringLiteral("org.freedesktop.Application");
// Between two tries: the holder may be going away.
constexpr auto retryPause = 50ms;
// handleMessage() sends this error and claim() in the starting copy looks for it, so both sides
// must keep the same name.
const QString unknownActionError = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");

// The id org.example.App gives the path /org/example/App. The name is copied because replace()
// changes the string in place.
QString objectPath(const QString& name) { return QLatin1Char('/') + QString(name).replace(QLatin1Char('.'), QLatin1Char('/')); }

QDBusMessage requestMessage(const QString& name, std::optional<LaunchVerb> verb) {
  const QVariantMap platformData;
  if (!verb) {
    auto message = QDBusMessage::createMethodCall(name, objectPath(name), applicationInterface, QStringLiteral("Activate"));
    message << platformData;
    return message;
  }
  auto message = QDBusMessage::createMethodCall(name, objectPath(name), applicationInterface, QStringLiteral("ActivateAction"));
  // QVariantList travels as av and QVariantMap as a{sv}, the signature that introspect() declares.
  message << QString::fromUtf8(rawValue(*verb).data(), static_cast<qsizetype>(rawValue(*verb).size())) << QVariantList{}
          << platformData;
  return message;
}

}  // namespace

// The object the running copy serves: Activate opens Settings, and
// ActivateAction takes a verb by its case name.
class SingleInstance::BusObject final : public QDBusVirtualObject {
 public:
  explicit BusObject(SingleInstance& owner) : owner_(owner) {}

  QString introspect(const QString&) const override {
    return QStringLiteral(
        "<interface name=\"org.freedesktop.Application\">"
        "<method name=\"Activate\"><arg type=\"a{sv}\" name=\"platform_data\" direction=\"in\"/></method>"
        "<method name=\"ActivateAction\"><arg type=\"s\" name=\"action_name\" direction=\"in\"/>"
        "<arg type=\"av\" name=\"parameter\" direction=\"in\"/>"
        "<arg type=\"a{sv}\" name=\"platform_data\" direction=\"in\"/></method>"
        "</interface>");
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    // False makes Qt answer the caller with an error, here and below for an unknown member or an
    // ActivateAction without arguments.
    if (message.interface() != applicationInterface) return false;
    if (message.member() == QStringLiteral("Activate")) {
      owner_.request(LaunchVerb::settings);
    } else if (message.member() == QStringLiteral("ActivateAction") && !message.arguments().isEmpty()) {
      const auto name = message.arguments().first().toString().toStdString();
      const auto verb = fromRawValue<LaunchVerb>(name);
      if (!verb) {
        connection.send(message.createErrorReply(unknownActionError,
                                                 QString::fromStdString("Quellmar has no action \"" + name + "\".")));
        return true;
      }
      owner_.request(*verb);
    } else {
      return false;
    }
    // The reply goes out only after the request was performed or queued, so a slow action keeps
    // the calling copy waiting in claim().
    connection.send(message.createReply());
    return true;
  }

 private:
  SingleInstance& owner_;
};

SingleInstance::Claim SingleInstance::claim(const std::string& appId, std::optional<LaunchVerb> verb,
                                            std::chrono::milliseconds patience) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return NoSessionBus{};
  const QString name = QString::fromStdString(appId);
  std::unique_ptr<SingleInstance> instance(new SingleInstance(name, verb));
  // The object is there before the name, so a copy that finds the name finds it too.
  if (!bus.registerVirtualObject(objectPath(name), instance->object_.get()))
    return HandedOver{1, "Quellmar could not offer itself on the session bus: the object path is taken."};
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (true) {
    const auto claimed = bus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                                          QDBusConnectionInterface::DontAllowReplacement);
    if (claimed.isValid() && claimed.value() == QDBusConnectionInterface::ServiceRegistered) {
      // Only from here on does release() have a name to give back; an instance dropped on another
      // return leaves the holder's name alone.
      instance->owned_ = true;
      return instance;
    }
    // The owner is a unique connection name, which a new process does not share, so finding it
    // unchanged after the call means that the same copy still holds the name.
    const QString holder = bus.interface()->serviceOwner(name).value();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // With 2000 ms of patience, a retry that begins at 2030 ms has -30 ms left and gets 1 ms; Qt
    // would take -1 as its own default timeout.
    const QDBusMessage answer = bus.call(requestMessage(name, verb), QDBus::Block, static_cast<int>(std::max(left, 1ms).count()));
    if (answer.type() == QDBusMessage::ReplyMessage) return HandedOver{0, {}};
    // Asking again would get the same answer, so this returns without using up the patience.
    if (answer.errorName() == unknownActionError) {
      return HandedOver{unknownVerbStatus, fmt::format("The running Quellmar does not know --{}; it may be an older "
                                                       "version: quit it and start Quellmar again.",
                                                       rawValue(*verb))};
    }
    // A holder that quit or died meanwhile has left the name: try again.
    const bool sameHolder = !holder.isEmpty() && bus.interface()->serviceOwner(name).value() == holder;
    if (std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(retryPause);
      continue;
    }
    if (!sameHolder) return HandedOver{1, "Quellmar could neither reach its running copy nor take its place on the session bus."};
    const auto pid = bus.interface()->servicePid(name).value();
    return HandedOver{1, fmt::format("Quellmar is already running (process {}) but does not answer. End it with "
                                     "\"kill {}\" and start Quellmar again.",
                                     pid, pid)};
  }
}

SingleInstance::SingleInstance(QString name, std::optional<LaunchVerb> verb)
    : name_(std::move(name)), object_(std::make_unique<BusObject>(*this)) {
  // The copy's own verb is queued first, ahead of anything the bus brings before serve().
  if (verb) pending_.push_back(*verb);
}

SingleInstance::~SingleInstance() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // The path goes before object_ is destroyed, so that no later call is sent to a dead object.
  bus.unregisterObject(objectPath(name_));
  release();
}

void SingleInstance::serve(std::function<void(LaunchVerb)> perform) {
  perform_ = std::move(perform);
  while (!pending_.empty()) {
    const LaunchVerb verb = pending_.front();
    pending_.pop_front();
    perform_(verb);
  }
}

void SingleInstance::release() {
  platform::assertMainThread();
  // The flag is cleared as it is read, so the destructor gives up nothing more after an earlier
  // release().
  if (!std::exchange(owned_, false)) return;
  QDBusConnection::sessionBus().interface()->unregisterService(name_);
}

void SingleInstance::request(LaunchVerb verb) {
  platform::assertMainThread();
  if (perform_)
    perform_(verb);
  else
    pending_.push_back(verb);
}

}  // namespace quellmar
