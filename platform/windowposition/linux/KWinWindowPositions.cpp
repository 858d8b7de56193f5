/*
 * Finds the focused window by having KWin run a small script that calls back over the session bus.
 * frontWindow() writes the script to a temporary folder, has KWin load and run it, waits for the
 * answer, then unloads it and deletes the file. The answer comes as a separate call to the Answers
 * object, which matches it to its question by a token. Its two maps, both keyed by that token, are
 * shared between the coroutine and the bus handler.
 */
#include "platform/windowposition/linux/KWinWindowPositions.h"

#include "platform/accessibility/linux/DBusCall.h"
#include "platform/concurrency/MainThread.h"
#include "platform/log/Logger.h"
#include "platform/windowposition/linux/QtAnswer.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTimer>

namespace quellmar::platform {

namespace {

constexpr const char* kwin = "org.kde.KWin";
constexpr const char* scripting = "org.kde.kwin.Scripting";

// KWin 5.27's scripting API: the active window and its geometries.
constexpr const char* scriptTemplate = R"(const w = workspace.activeClient;
const g = w && w.frameGeometry, b = w && w.bufferGeometry;
callDBus("%1", "%2", "%3", "Answer", "%4", w ? JSON.stringify({pid: w.pid, x11: w.windowId > 0,
  x: g.x, y: g.y, width: g.width, height: g.height, surfaceX: b.x, surfaceY: b.y}) : "");
)";

}  // namespace

// The bus object the scripts call: each answer goes to the question waiting
// for its token.
class KWinWindowPositions::Answers final : public QDBusVirtualObject {
 public:
  // The questions asked, with their answer once it came, and the one
  // question waited on.
  std::map<QString, std::optional<QByteArray>> asked;
  // Filled only when the answer has not come by the time the run calls are over.
  std::map<QString, std::function<void(std::optional<QByteArray>)>> waiting;

  QString introspect(const QString&) const override {
    return QStringLiteral(R"(<interface name="%1"><method name="Answer"><arg type="s" direction="in"/>)"
                          R"(<arg type="s" direction="in"/></method></interface>)")
        .arg(answerInterface);
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    // Returning false leaves the message to QtDBus, which answers it with an error.
    if (message.interface() != QLatin1String(answerInterface) || message.member() != QLatin1String("Answer") ||
        message.signature() != QLatin1String("ss"))
      return false;
    connection.send(message.createReply());
    const auto token = message.arguments().at(0).toString();
    const auto question = asked.find(token);
    // The question was given up or never asked, so its answer is dropped.
    if (question == asked.end()) return true;
    // Kept even when nobody waits yet: frontWindow() looks here before it starts to wait.
    question->second = message.arguments().at(1).toString().toUtf8();
    const auto found = waiting.find(token);
    if (found == waiting.end()) return true;
    // Taken out of the map before the call, because the coroutine may go on inside it and erase
    // the token's entries itself.
    auto resume = std::move(found->second);
    waiting.erase(found);
    resume(question->second);
    return true;
  }
};

std::expected<std::unique_ptr<KWinWindowPositions>, std::string> KWinWindowPositions::create() {
  auto bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return std::unexpected("No D-Bus session bus to ask KWin on.");
  auto folder = std::make_unique<QTemporaryDir>();
  if (!folder->isValid()) return std::unexpected("No folder for KWin's scripts: " + folder->errorString().toStdString());
  // The bus keeps a plain pointer to this object, so it has to live until it is unregistered.
  auto answers = std::make_unique<Answers>();
  if (!bus.registerVirtualObject(answerPath, answers.get()))
    return std::unexpected("The bus object for KWin's answers is taken: " + bus.lastError().message().toStdString());
  return std::unique_ptr<KWinWindowPositions>(new KWinWindowPositions(std::move(folder), std::move(answers)));
}

KWinWindowPositions::KWinWindowPositions(std::unique_ptr<QTemporaryDir> folder, std::unique_ptr<Answers> answers)
    : folder_(std::move(folder)), answers_(std::move(answers)) {}

// Runs before the members are destroyed, so the bus lets go of the answers object while it still
// exists.
KWinWindowPositions::~KWinWindowPositions() { QDBusConnection::sessionBus().unregisterObject(answerPath); }

QByteArray KWinWindowPositions::script(const QString& service, const QString& token) {
  // Fills %1 to %4 in one step, so a percent sign in one value is not taken for a placeholder of
  // the next.
  return QString::fromLatin1(scriptTemplate).arg(service, answerPath, answerInterface, token).toUtf8();
}

std::optional<FrontWindow> KWinWindowPositions::windowOf(const QByteArray& answer) {
  const auto document = QJsonDocument::fromJson(answer);
  // With no active window the script sends an empty string, which is no JSON object.
  if (!document.isObject()) return std::nullopt;
  const auto told = document.object();
  // A missing or non-numeric field reads as 0.
  const auto number = [&](const char* key) { return told.value(key).toDouble(); };
  FrontWindow window;
  window.processID = static_cast<pid_t>(told.value("pid").toInteger());
  // A missing pid reads as 0 and is refused here as well.
  if (window.processID <= 0) return std::nullopt;
  window.isX11 = told.value("x11").toBool();
  window.frame = {{number("x"), number("y")}, {number("width"), number("height")}};
  window.surfaceOrigin = {number("surfaceX"), number("surfaceY")};
  return window;
}

asio::awaitable<std::optional<FrontWindow>> KWinWindowPositions::frontWindow() {
  assertMainThread();
  const auto& log = Logger::overlay();
  auto bus = QDBusConnection::sessionBus();
  // The counter tells this object's questions apart; the random part keeps plugin names different
  // between programs that ask the same KWin.
  const auto token = QString::number(nextQuestion_++) + QLatin1Char('-') +
                     QString::number(QRandomGenerator::global()->generate64(), 16);
  const auto plugin = QStringLiteral("quellmar-window-") + token;
  const auto file = folder_->filePath(plugin + QStringLiteral(".js"));
  {
    // The block closes the file, which writes out what is buffered, before KWin is told to load
    // it.
    QFile out(file);
    // baseService() is this connection's unique bus name, so the script's answer comes back to
    // this connection.
    if (!out.open(QIODevice::WriteOnly) || out.write(script(bus.baseService(), token)) < 0) {
      log.error("Could not write KWin's window script: {}", out.errorString().toStdString());
      co_return std::nullopt;
    }
  }
  auto load = QDBusMessage::createMethodCall(kwin, "/Scripting", scripting, "loadScript");
  load << file << plugin;
  const auto loaded = co_await dbusCall(bus, load, timeout);
  std::optional<QByteArray> answer;
  if (loaded.type() == QDBusMessage::ReplyMessage && loaded.signature() == QLatin1String("i")) {
    const auto id = loaded.arguments().at(0).toInt();
    // Entered before the script runs, since the answer may arrive before the reply to "run";
    // without the entry it would be dropped.
    answers_->asked[token] = std::nullopt;
    // KWin 5 names a loaded script by its number, KWin 6 under /Scripting.
    const QString scripts[] = {QStringLiteral("/%1").arg(id), QStringLiteral("/Scripting/Script%1").arg(id)};
    // Script number 3 is tried as /3, then as /Scripting/Script3; the first path that replies ends
    // the loop.
    for (const auto& script : scripts) {
      const auto run = QDBusMessage::createMethodCall(kwin, script, "org.kde.kwin.Script", "run");
      const auto ran = co_await dbusCall(bus, run, timeout);
      if (ran.type() == QDBusMessage::ReplyMessage) break;
    }
    answer = answers_->asked[token];
    if (!answer) {
      auto* answers = answers_.get();
      answer = co_await qtAnswer<std::optional<QByteArray>>([&](std::function<void(std::optional<QByteArray>)> done) {
        answers->waiting[token] = done;
        // Ends the wait without an answer when KWin stays silent.
        QTimer::singleShot(timeout, [done] { done(std::nullopt); });
      });
      // After a timeout the entry is still there, and a late answer must not resume a question
      // that is over.
      answers_->waiting.erase(token);
    }
    answers_->asked.erase(token);
  } else {
    log.error("KWin did not load its window script: {}", loaded.errorMessage().toStdString());
  }
  // Also sent after a failed load; its result is not looked at, as the answer is settled by now.
  auto unload = QDBusMessage::createMethodCall(kwin, "/Scripting", scripting, "unloadScript");
  unload << plugin;
  co_await dbusCall(bus, unload, timeout);
  // KWin reads the script from this path, so the file has to stay until the load call is over.
  QFile::remove(file);
  // No answer means that KWin stayed silent. An empty one means that no window is active:
  // windowOf() turns it into none, and no error is logged.
  if (!answer) {
    log.error("KWin did not tell where the front window is");
    co_return std::nullopt;
  }
  co_return windowOf(*answer);
}

}  // namespace quellmar::platform
