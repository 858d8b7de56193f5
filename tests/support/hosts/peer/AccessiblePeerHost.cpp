// An application of the tests' own that serves the accessibility interfaces
// itself, registered on the accessibility bus as a toolkit's bridge
// registers, so that a test can make it answer late, never, or (modes to
// come) wrongly: a text field in a window of its own.
//
//   quellmar_accessible_peer_host --control FIFO --ready FILE [--text-file FILE] [--kind entry|view]
//       [--announce yes|no] [--rows N] [--child-count true|lying]
//       [--foreign-focus REF] [--foreign-child REF] [--foreign-link REF] [--count-skew N]
//       [--stale-paragraph yes|no]
//
// The shape options (PeerShape.h): whether the field's focus is announced,
// rows before the field in the frame and whether the frame tells their
// number, and another program's object (REF: "<bus name><object path>")
// named as the frame's focused child, the field's embedded child, or that
// child's hyperlink; what the field's character count says beyond its
// length; a second paragraph that says it is focused without the caret.
//
// Control lines (UTF-8, one per line; offsets in UTF-16 units):
//   text <file>            the field's text from the file, caret at its end
//   select <start> <end>   select [start, end); equal offsets place the caret
//   answer <rule>          how later calls are answered (PeerAnswers.h)
//   answer clear           every call answered at once again
//   dump <file>            "<selection start> <selection end>\n<text>", atomically
//   calls <file>           the calls counted so far (PeerObjects::callCounts), atomically
//   forget-calls           counts from zero
//   quit
#include "../FieldHostControl.h"
#include "PeerAnswers.h"
#include "PeerField.h"
#include "PeerObjects.h"
#include "PeerWindow.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QSocketNotifier>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

using namespace quellmar::testing;
using namespace quellmar::testing::peer;

struct Options {
  std::string control;
  std::string ready;
  std::string textFile;
  bool multiLine = true;
  PeerShape shape;
};

[[noreturn]] void usage(const std::string& message) {
  std::fprintf(stderr,
               "%s\nusage: quellmar_accessible_peer_host --control FIFO --ready FILE [--text-file FILE] "
               "[--kind entry|view] [--announce yes|no] [--rows N] [--child-count true|lying] [--foreign-focus REF] "
               "[--foreign-child REF] [--foreign-link REF] [--count-skew N] [--stale-paragraph yes|no]\n",
               message.c_str());
  std::exit(2);
}

Options parseOptions(int argc, char** argv) {
  Options options;
  for (int index = 1; index < argc; ++index) {
    const std::string option = argv[index];
    if (index + 1 >= argc) usage("missing value of " + option);
    const std::string value = argv[++index];
    if (option == "--control") options.control = value;
    else if (option == "--ready") options.ready = value;
    else if (option == "--text-file") options.textFile = value;
    else if (option == "--kind" && (value == "entry" || value == "view")) options.multiLine = value == "view";
    else if (option == "--announce" && (value == "yes" || value == "no")) options.shape.announcesFocus = value == "yes";
    else if (option == "--rows") options.shape.rows = std::atoi(value.c_str());
    else if (option == "--count-skew") options.shape.countSkew = std::atoi(value.c_str());
    else if (option == "--stale-paragraph" && (value == "yes" || value == "no"))
      options.shape.staleParagraph = value == "yes";
    else if (option == "--child-count" && (value == "true" || value == "lying"))
      options.shape.childCountLies = value == "lying";
    else if (option == "--foreign-focus" && (options.shape.foreignFocus = parseObjectReference(value))) continue;
    else if (option == "--foreign-child" && (options.shape.foreignChild = parseObjectReference(value))) continue;
    else if (option == "--foreign-link" && (options.shape.foreignLink = parseObjectReference(value))) continue;
    else usage("unknown option " + option + " " + value);
  }
  if (options.control.empty() || options.ready.empty()) usage("--control and --ready are required");
  return options;
}

std::u16string fromUtf8(const std::string& text) { return QString::fromStdString(text).toStdU16String(); }

std::string dumpOf(const PeerField& field) {
  const auto selection = field.selection();
  return std::to_string(selection.start) + " " + std::to_string(selection.end) + "\n" +
         QString::fromStdU16String(field.text()).toStdString();
}

// The accessibility bus, whose address the session bus's launcher tells.
std::optional<QDBusConnection> accessibilityBus() {
  auto ask = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
  const auto address = QDBusConnection::sessionBus().call(ask, QDBus::Block, 5000);
  if (address.type() != QDBusMessage::ReplyMessage) return std::nullopt;
  auto bus = QDBusConnection::connectToBus(address.arguments().first().toString(), "quellmar-peer");
  if (!bus.isConnected()) return std::nullopt;
  return bus;
}

void handleControl(const std::string& line, PeerField& field, PeerAnswers& answers, PeerObjects& objects) {
  std::istringstream words(line);
  std::string verb;
  words >> verb;
  std::string rest;
  std::getline(words >> std::ws, rest);
  if (verb == "text") {
    field.setText(fromUtf8(readFile(rest)));
  } else if (verb == "select") {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::istringstream(rest) >> start >> end;
    field.select({start, end});
  } else if (verb == "answer" && rest == "clear") {
    answers.clear();
  } else if (verb == "answer") {
    if (auto rule = parseAnswerRule(rest)) answers.add(std::move(*rule));
    else std::fprintf(stderr, "peer: bad answer rule: %s\n", rest.c_str());
  } else if (verb == "dump") {
    writeFileAtomically(rest, dumpOf(field));
  } else if (verb == "calls") {
    writeFileAtomically(rest, objects.callCounts());
  } else if (verb == "forget-calls") {
    objects.forgetCalls();
  } else if (verb == "quit") {
    QCoreApplication::quit();
  } else {
    std::fprintf(stderr, "peer: unknown control line: %s\n", line.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parseOptions(argc, argv);
  QCoreApplication application(argc, argv);
  registerPeerTypes();

  PeerField field(options.multiLine);
  if (!options.textFile.empty()) field.setText(fromUtf8(readFile(options.textFile)));
  PeerWindow window("Quellmar peer");
  if (!window.isOpen()) usage("no X display");
  QSocketNotifier xEvents(window.fileDescriptor(), QSocketNotifier::Read);
  QObject::connect(&xEvents, &QSocketNotifier::activated, [&] { window.drainEvents(); });

  auto bus = accessibilityBus();
  if (!bus) usage("no accessibility bus");
  PeerAnswers answers;
  PeerObjects objects(field, window, answers, *bus, options.shape);
  if (!bus->registerVirtualObject("/org/a11y/atspi/accessible", &objects, QDBusConnection::SubPath))
    usage("cannot serve the accessible objects");

  // Registered as a bridge registers: the registry lists the application
  // among the desktop's children once it embedded the root.
  auto embed = QDBusMessage::createMethodCall("org.a11y.atspi.Registry", PeerObjects::rootPath,
                                              "org.a11y.atspi.Socket", "Embed");
  embed.setArguments({QVariant::fromValue(ObjectReference{bus->baseService(), QDBusObjectPath(PeerObjects::rootPath)})});
  auto* embedded = new QDBusPendingCallWatcher(bus->asyncCall(embed, 5000), &application);
  QObject::connect(embedded, &QDBusPendingCallWatcher::finished, [&](QDBusPendingCallWatcher* call) {
    if (call->isError()) usage("the registry refused the peer: " + call->error().message().toStdString());
    if (options.shape.announcesFocus) objects.announceFocus();
    writeFileAtomically(options.ready, "ready\n");
    call->deleteLater();
  });

  const int fifo = openControlFifo(options.control);
  ControlReader reader(fifo);
  QSocketNotifier control(fifo, QSocketNotifier::Read);
  QObject::connect(&control, &QSocketNotifier::activated, [&] {
    reader.drain([&](const std::string& line) { handleControl(line, field, answers, objects); });
  });
  return application.exec();
}
