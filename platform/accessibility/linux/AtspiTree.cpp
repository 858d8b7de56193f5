/*
 * Asks one application's AT-SPI objects over D-Bus for states, text, lines and rectangles, changes
 * text and selection, and turns every failure into an AccessibilityErrorKind. A question is built
 * by message(), sent by send() under the time limit of that moment, and its answer checked by
 * reply() for errors and signature before a caller unpacks it. Methods that ask several things
 * send them all first and then await the answers in order, so the waits overlap. The first
 * time-out clears responding_, and later questions then fail with notResponding without being
 * sent. Object info, toolkit and coordinate space are kept once learned, and the later answers
 * build on them.
 */
#include "platform/accessibility/linux/AtspiTree.h"

#include "platform/accessibility/linux/AtspiObjects.h"
#include "platform/accessibility/linux/DBusCall.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusVariant>
#include <QStringList>

#include <climits>
#include <variant>

namespace quellmar::platform {

namespace {

// These names serve in three ways: as the interface a method is called on, as the first argument
// of Properties.Get, and as the strings looked for in the answer to GetInterfaces.
constexpr const char* accessibleInterface = "org.a11y.atspi.Accessible";
constexpr const char* textInterface = "org.a11y.atspi.Text";
constexpr const char* editableTextInterface = "org.a11y.atspi.EditableText";
constexpr const char* componentInterface = "org.a11y.atspi.Component";
constexpr const char* hypertextInterface = "org.a11y.atspi.Hypertext";
constexpr const char* applicationRoot = "/org/a11y/atspi/accessible/root";

// More embedded objects than a field's parts could ever be read from.
constexpr int maximumLinks = 4096;

// The kinds steer what happens next: timedOut makes reply() give up on the whole application,
// while notSupported and gone make lines() try the older call. The Timeout error that send() makes
// up when no time is left is sorted with the real time-outs.
AccessibilityErrorKind errorOf(const QDBusMessage& reply) {
  switch (QDBusError(reply).type()) {
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut: return AccessibilityErrorKind::timedOut;
    case QDBusError::ServiceUnknown:
    case QDBusError::UnknownObject:
    case QDBusError::Disconnected: return AccessibilityErrorKind::gone;
    case QDBusError::UnknownMethod:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownProperty:
    case QDBusError::NotSupported: return AccessibilityErrorKind::notSupported;
    default: return AccessibilityErrorKind::failed;
  }
}

// Qt may hand over an "as" argument already turned into a QStringList or still wrapped in a
// QDBusArgument, so both forms are read. A value of another type casts to an empty QDBusArgument,
// whose signature does not match, and gives none.
std::optional<QStringList> stringsOf(const QVariant& value) {
  if (value.typeId() == QMetaType::QStringList) return value.toStringList();
  const auto argument = qvariant_cast<QDBusArgument>(value);
  if (argument.currentSignature() != QLatin1String("as")) return std::nullopt;
  QStringList strings;
  argument >> strings;
  return strings;
}

// x, y, width, height, as four arguments or one structure of four.
std::optional<std::array<int, 4>> fourIntegersOf(const QDBusMessage& reply) {
  const auto arguments = reply.arguments();
  std::array<int, 4> values{};
  if (reply.signature() == QLatin1String("iiii")) {
    for (int index = 0; index < 4; ++index) values[static_cast<std::size_t>(index)] = arguments[index].toInt();
    return values;
  }
  if (reply.signature() == QLatin1String("(iiii)")) {
    // The argument must be const: the const beginStructure() and endStructure() read, while the
    // non-const overloads of the same names write.
    const auto argument = qvariant_cast<QDBusArgument>(arguments.first());
    argument.beginStructure();
    argument >> values[0] >> values[1] >> values[2] >> values[3];
    argument.endStructure();
    return values;
  }
  return std::nullopt;
}

QString utf16(const std::u16string& text) { return QString::fromStdU16String(text); }

// Gecko answers EditableText's calls with success and changes nothing
// (DeleteText, InsertText and SetTextContents alike, in text areas and rich
// fields): waiting to see them take only delays the paste that works.
bool honoursEditableText(const QString& toolkit) { return toolkit.compare("Gecko", Qt::CaseInsensitive) != 0; }

// The value of `name` among a{ss} attributes; none when absent.
std::optional<QString> attributeNamed(const QVariant& value, const QString& name) {
  const auto argument = qvariant_cast<QDBusArgument>(value);
  // The signature is checked before reading because extracting a map from an argument of another
  // shape would not give its contents. A wrong shape and a missing name both come back as none.
  if (argument.currentSignature() != QLatin1String("a{ss}")) return std::nullopt;
  QMap<QString, QString> attributes;
  argument >> attributes;
  const auto found = attributes.constFind(name);
  if (found == attributes.constEnd()) return std::nullopt;
  return *found;
}

}  // namespace

// The timeout is kept as a function, not a number, because it is asked again for each call: what
// is left of a shared budget shrinks between two calls. onUnanswered may be empty.
AtspiTree::AtspiTree(QDBusConnection bus, QString application, std::function<std::chrono::milliseconds()> timeout,
                     WindowSpaceSource windowSpace, std::function<void()> onUnanswered)
    : bus_(std::move(bus)),
      application_(std::move(application)),
      timeout_(std::move(timeout)),
      windowSpace_(std::move(windowSpace)),
      onUnanswered_(std::move(onUnanswered)) {}

// Only builds the message; callers append the arguments. Their C++ types decide the D-Bus
// signature, so 64-bit offsets are cast to int before they are appended: an int goes out as "i", a
// std::int64_t would go out as "x" and not match the method.
QDBusMessage AtspiTree::message(const std::string& path, const char* interface, const char* method) const {
  return QDBusMessage::createMethodCall(application_, QString::fromStdString(path), QString::fromLatin1(interface),
                                        QString::fromLatin1(method));
}

// This is a plain function, not a coroutine, so the message leaves as soon as it is called, while
// an awaitable does nothing until awaited. The batches depend on that. It does not look at
// responding_, so callers check it first.
QDBusPendingCall AtspiTree::send(const QDBusMessage& message) {
  const auto limit = timeout_();
  // A spent limit must not reach asyncCall: Qt takes -1 as its own default timeout, so a budget
  // overdrawn by one millisecond would wait for many seconds instead of none.
  if (limit <= std::chrono::milliseconds::zero())
    return QDBusPendingCall::fromError(QDBusError(QDBusError::Timeout, QStringLiteral("no time left for the call")));
  return bus_.asyncCall(message, static_cast<int>(limit.count()));
}

asio::awaitable<TreeResult<QDBusMessage>> AtspiTree::reply(QDBusPendingCall pending, const char* signature) {
  auto answer = co_await dbusReply(std::move(pending));
  // The flag is looked at after the wait, since another answer may have cleared it meanwhile. If
  // the second of three pending calls times out, the results are a value, timedOut and
  // notResponding, even when the third answer did arrive. It also keeps onUnanswered_ from being
  // called again for the calls still pending.
  if (!responding_) co_return unexpectedCase(AccessibilityErrorKind::notResponding);
  if (answer.type() != QDBusMessage::ReplyMessage) {
    const auto error = errorOf(answer);
    if (error == AccessibilityErrorKind::timedOut) {
      responding_ = false;
      if (onUnanswered_) onUnanswered_();
    }
    co_return unexpectedCase(error);
  }
  // Callers take arguments by position without counting them, and this check is what allows it. A
  // null signature accepts any reply. Where "iiii" is expected the structure "(iiii)" passes too,
  // as fourIntegersOf reads both; the reverse does not.
  if (signature && answer.signature() != QLatin1String(signature) &&
      !(QLatin1String(signature) == QLatin1String("iiii") && answer.signature() == QLatin1String("(iiii)")))
    co_return unexpectedCase(AccessibilityErrorKind::failed);
  co_return answer;
}

asio::awaitable<TreeResult<QDBusMessage>> AtspiTree::call(QDBusMessage message, const char* signature) {
  // Checked before send(), so nothing more is put on the bus for an application that has already
  // let a call time out.
  if (!responding_) co_return unexpectedCase(AccessibilityErrorKind::notResponding);
  co_return co_await reply(send(message), signature);
}

// The "v" signature only says that a variant came back. The type inside is not checked here, so
// callers that need an integer test for QMetaType::Int themselves.
asio::awaitable<TreeResult<QVariant>> AtspiTree::property(const std::string& path, const char* interface,
                                                         const char* name) {
  auto get = message(path, "org.freedesktop.DBus.Properties", "Get");
  get << QString::fromLatin1(interface) << QString::fromLatin1(name);
  auto answer = co_await call(std::move(get), "v");
  if (!answer) co_return std::unexpected(answer.error());
  co_return qvariant_cast<QDBusVariant>(answer->arguments().first()).variant();
}

// For methods that answer with a boolean: false becomes failed, the same kind as a reply of the
// wrong shape. True is only the application's word, which is why collapse() reads the result back
// afterwards.
asio::awaitable<TreeResult<void>> AtspiTree::succeeded(QDBusMessage message) {
  auto answer = co_await call(std::move(message), "b");
  if (!answer) co_return std::unexpected(answer.error());
  if (!answer->arguments().first().toBool()) co_return unexpectedCase(AccessibilityErrorKind::failed);
  co_return TreeResult<void>{};
}

// Gives one result per path, in the order of the paths, whatever fails: with three paths and an
// error on the second, the answer is value, error, value. Callers index it by path position. An
// integer of another width than Int counts as failed.
asio::awaitable<std::vector<TreeResult<std::int64_t>>> AtspiTree::integerProperties(
    const std::vector<std::string>& paths, const char* interface, const char* name) {
  if (!responding_)
    co_return std::vector<TreeResult<std::int64_t>>(paths.size(), unexpectedCase(AccessibilityErrorKind::notResponding));
  std::vector<QDBusPendingCall> pending;
  for (const auto& path : paths) {
    auto get = message(path, "org.freedesktop.DBus.Properties", "Get");
    get << QString::fromLatin1(interface) << QString::fromLatin1(name);
    pending.push_back(send(get));
  }
  std::vector<TreeResult<std::int64_t>> values;
  for (auto& call : pending) {
    auto answer = co_await reply(call, "v");
    if (!answer) {
      values.push_back(std::unexpected(answer.error()));
      continue;
    }
    const auto value = qvariant_cast<QDBusVariant>(answer->arguments().first()).variant();
    if (value.typeId() == QMetaType::Int) values.push_back(value.toInt());
    else values.push_back(unexpectedCase(AccessibilityErrorKind::failed));
  }
  co_return values;
}

asio::awaitable<std::vector<TreeResult<AtspiTree::NodeState>>> AtspiTree::nodeStates(
    const std::vector<std::string>& paths) {
  std::vector<QDBusPendingCall> states;
  // The state calls go out before integerProperties() sends and awaits the counts, so both rounds
  // are under way together and the states are often there once the counts have been read.
  if (responding_)
    for (const auto& path : paths) states.push_back(send(message(path, accessibleInterface, "GetState")));
  auto counts = co_await integerProperties(paths, accessibleInterface, "ChildCount");
  std::vector<TreeResult<NodeState>> nodes;
  for (std::size_t index = 0; index < paths.size(); ++index) {
    // The vector of state calls is either as long as the paths or, when the application was
    // already not responding, empty. This test covers the empty case; counts always has an entry
    // for each path.
    if (states.size() <= index) {
      nodes.push_back(unexpectedCase(AccessibilityErrorKind::notResponding));
      continue;
    }
    auto answer = co_await reply(states[index], "au");
    if (!answer) {
      nodes.push_back(std::unexpected(answer.error()));
      continue;
    }
    const auto set = statesOf(answer->arguments().first());
    if (!set) {
      nodes.push_back(unexpectedCase(AccessibilityErrorKind::failed));
      continue;
    }
    // An object that does not tell its children has none to open.
    nodes.push_back(NodeState{*set, counts[index].value_or(0)});
  }
  co_return nodes;
}

asio::awaitable<std::vector<TreeResult<std::vector<AccessibleElement>>>> AtspiTree::childLists(
    const std::vector<std::string>& paths, std::int64_t limit) {
  if (!responding_)
    co_return std::vector<TreeResult<std::vector<AccessibleElement>>>(
        paths.size(), unexpectedCase(AccessibilityErrorKind::notResponding));
  const auto isCrowded = [&](const std::string& path) {
    const auto known = crowded_.find(path);
    return known != crowded_.end() && known->second <= limit;
  };
  std::vector<std::optional<QDBusPendingCall>> pending;
  for (const auto& path : paths)
    pending.push_back(isCrowded(path) ? std::nullopt
                                      : std::optional(send(message(path, accessibleInterface, "GetChildren"))));
  std::vector<TreeResult<std::vector<AccessibleElement>>> lists;
  for (std::size_t index = 0; index < paths.size(); ++index) {
    if (!pending[index]) {
      lists.push_back(unexpectedCase(AccessibilityErrorKind::failed));
      continue;
    }
    auto answer = co_await reply(*pending[index], "a(so)");
    if (!answer) {
      lists.push_back(std::unexpected(answer.error()));
      continue;
    }
    // A negative limit is raised to 0 before the cast, because -1 as a std::size_t would be the
    // largest possible limit.
    auto objects =
        atspiObjectsOf(answer->arguments().first(), static_cast<std::size_t>(std::max<std::int64_t>(limit, 0)));
    if (objects) {
      lists.push_back(std::move(*objects));
      continue;
    }
    crowded_[paths[index]] = limit;
    lists.push_back(unexpectedCase(AccessibilityErrorKind::failed));
  }
  co_return lists;
}

// Asks for the child at index 0 instead of the list, so the size of the answer does not grow with
// the number of children. Results match the paths by position, and an answer that cannot be read
// as an object is failed for that path only.
asio::awaitable<std::vector<TreeResult<AccessibleElement>>> AtspiTree::firstChildren(
    const std::vector<std::string>& paths) {
  std::vector<QDBusPendingCall> pending;
  if (responding_)
    for (const auto& path : paths) {
      auto ask = message(path, accessibleInterface, "GetChildAtIndex");
      ask << 0;
      pending.push_back(send(ask));
    }
  std::vector<TreeResult<AccessibleElement>> children;
  for (std::size_t index = 0; index < paths.size(); ++index) {
    if (pending.size() <= index) {
      children.push_back(unexpectedCase(AccessibilityErrorKind::notResponding));
      continue;
    }
    auto answer = co_await reply(pending[index], "(so)");
    if (!answer) {
      children.push_back(std::unexpected(answer.error()));
      continue;
    }
    auto child = atspiObjectOf(answer->arguments().first());
    if (child) children.push_back(std::move(*child));
    else children.push_back(unexpectedCase(AccessibilityErrorKind::failed));
  }
  co_return children;
}

// An application's windows are the children of its root object, so the count check in children()
// applies to them as well.
asio::awaitable<TreeResult<std::vector<AccessibleElement>>> AtspiTree::windows() {
  co_return co_await children(applicationRoot);
}

// Offsets are passed on as reported, negative ones included; only caret() turns a negative offset
// into noValue.
asio::awaitable<std::vector<TreeResult<std::int64_t>>> AtspiTree::carets(const std::vector<std::string>& paths) {
  co_return co_await integerProperties(paths, textInterface, "CaretOffset");
}

// The answer is thrown away and its signature not checked, so an error goes unreported. A time-out
// still marks the application as not responding, as with any other call.
asio::awaitable<void> AtspiTree::wake() {
  co_await call(message(applicationRoot, accessibleInterface, "GetAttributes"), nullptr);
}

asio::awaitable<TreeResult<ObjectInfo>> AtspiTree::info(const std::string& path) {
  // Once read, an object's info is answered from here, with the states and name it had at that
  // moment. Failures are not kept, so a later call asks again.
  if (auto known = infos_.find(path); known != infos_.end()) co_return known->second;
  if (!responding_) co_return unexpectedCase(AccessibilityErrorKind::notResponding);
  auto role = send(message(path, accessibleInterface, "GetRole"));
  auto state = send(message(path, accessibleInterface, "GetState"));
  auto interfaces = send(message(path, accessibleInterface, "GetInterfaces"));
  auto nameGet = message(path, "org.freedesktop.DBus.Properties", "Get");
  nameGet << QString::fromLatin1(accessibleInterface) << QStringLiteral("Name");
  auto name = send(nameGet);

  // All four answers are awaited before the first error is returned. Role, states and interfaces
  // are required; the name is not, and stays empty when it cannot be read.
  auto roleAnswer = co_await reply(role, "u");
  auto stateAnswer = co_await reply(state, "au");
  auto interfacesAnswer = co_await reply(interfaces, "as");
  auto nameAnswer = co_await reply(name, "v");
  if (!roleAnswer) co_return std::unexpected(roleAnswer.error());
  if (!stateAnswer) co_return std::unexpected(stateAnswer.error());
  if (!interfacesAnswer) co_return std::unexpected(interfacesAnswer.error());

  ObjectInfo result;
  result.role = static_cast<atspi::Role>(roleAnswer->arguments().first().toUInt());
  const auto states = statesOf(stateAnswer->arguments().first());
  const auto names = stringsOf(interfacesAnswer->arguments().first());
  if (!states || !names) co_return unexpectedCase(AccessibilityErrorKind::failed);
  result.states = *states;
  result.hasText = names->contains(QLatin1String(textInterface));
  // toolkit() has no error to return: a name that could not be read is empty, which differs from
  // "Gecko", so EditableText then counts as usable if the object lists it.
  const auto made = co_await toolkit();
  result.hasEditableText = names->contains(QLatin1String(editableTextInterface)) && honoursEditableText(made.name);
  result.hasHypertext = names->contains(QLatin1String(hypertextInterface));
  // WebKit gives a focused document in design mode (a mail composer's body)
  // no editable state; its text's "editable" attribute tells it from a
  // page's text, which says false.
  if (result.hasText && result.states.has(atspi::State::focused) && !result.states.has(atspi::State::editable)) {
    // This extra round trip is made only for a focused object with text and no editable state. If
    // it fails or the attribute is missing, textSaysEditable is false and the rest of the info
    // still stands.
    const auto defaults = co_await call(message(path, textInterface, "GetDefaultAttributes"), "a{ss}");
    result.textSaysEditable =
        defaults && attributeNamed(defaults->arguments().first(), QStringLiteral("editable")) == QLatin1String("true");
  }
  if (nameAnswer) {
    const auto value = qvariant_cast<QDBusVariant>(nameAnswer->arguments().first()).variant();
    if (value.typeId() == QMetaType::QString) result.name = value.toString().toStdU16String();
  }
  infos_.emplace(path, result);
  co_return result;
}

asio::awaitable<TreeResult<std::vector<AccessibleElement>>> AtspiTree::children(const std::string& path) {
  const std::vector<std::string> paths{path};
  // The count first: listing a spreadsheet's cells would make its
  // application walk millions of them.
  auto count = std::move((co_await integerProperties(paths, accessibleInterface, "ChildCount")).front());
  if (!count) co_return std::unexpected(count.error());
  // An excessive count is an error, not a shortened list, so callers never take part of the
  // children for all of them. A count of 0 saves the second call. The limit is passed on to
  // childLists() too, since children may be added between the two calls.
  if (*count < 0 || *count > maximumChildren) co_return unexpectedCase(AccessibilityErrorKind::failed);
  if (*count == 0) co_return std::vector<AccessibleElement>{};
  co_return std::move((co_await childLists(paths, maximumChildren)).front());
}

// Objects come back in link order, and one failing link fails the whole answer, since a list with
// a gap would no longer line up with the links. Without hypertext the plain children stand in.
asio::awaitable<TreeResult<std::vector<AccessibleElement>>> AtspiTree::embedded(const std::string& path) {
  auto known = co_await info(path);
  if (!known) co_return std::unexpected(known.error());
  if (!known->hasHypertext) co_return co_await children(path);
  // Each link stands for one embedded object (Chromium lists only some of
  // them among its children).
  auto count = co_await call(message(path, hypertextInterface, "GetNLinks"), "i");
  if (!count) co_return std::unexpected(count.error());
  const int links = count->arguments().first().toInt();
  if (links < 0 || links > maximumLinks) co_return unexpectedCase(AccessibilityErrorKind::failed);
  std::vector<QDBusPendingCall> pending;
  for (int index = 0; index < links; ++index) {
    auto get = message(path, hypertextInterface, "GetLink");
    get << index;
    pending.push_back(send(get));
  }
  // A link of another application's is never asked: it stands for itself,
  // an object the field's text cannot be rebuilt from.
  std::vector<std::variant<QDBusPendingCall, AccessibleElement>> targets;
  // The second round starts while the first is still being read: each GetObject leaves as soon as
  // its link is known. Keeping pending calls and foreign links in one vector preserves the order:
  // own link A, foreign F, own link B give A's object, F itself, B's object.
  for (auto& link : pending) {
    auto answer = co_await reply(link, "(so)");
    if (!answer) co_return std::unexpected(answer.error());
    auto hyperlink = atspiObjectOf(answer->arguments().first());
    if (!hyperlink) co_return unexpectedCase(AccessibilityErrorKind::failed);
    if (hyperlink->application != application_.toStdString()) {
      targets.emplace_back(std::move(*hyperlink));
      continue;
    }
    auto get = QDBusMessage::createMethodCall(application_, QString::fromStdString(hyperlink->path),
                                              QStringLiteral("org.a11y.atspi.Hyperlink"), QStringLiteral("GetObject"));
    get << 0;
    targets.emplace_back(send(get));
  }
  std::vector<AccessibleElement> objects;
  for (auto& target : targets) {
    if (auto* foreign = std::get_if<AccessibleElement>(&target)) {
      objects.push_back(std::move(*foreign));
      continue;
    }
    auto answer = co_await reply(std::get<QDBusPendingCall>(target), "(so)");
    if (!answer) co_return std::unexpected(answer.error());
    auto object = atspiObjectOf(answer->arguments().first());
    if (!object) co_return unexpectedCase(AccessibilityErrorKind::failed);
    objects.push_back(std::move(*object));
  }
  co_return objects;
}

// The reported count is returned beside the text because the two may measure differently: where a
// toolkit counts code points, a letter followed by an emoji has a count of 2 but three UTF-16
// units.
asio::awaitable<TreeResult<ReportedText>> AtspiTree::text(const std::string& path) {
  // The count first: GTK 4.8 entries answer "" to GetText(0, -1).
  auto count = co_await property(path, textInterface, "CharacterCount");
  if (!count) co_return std::unexpected(count.error());
  if (count->typeId() != QMetaType::Int || count->toInt() < 0) co_return unexpectedCase(AccessibilityErrorKind::failed);
  auto get = message(path, textInterface, "GetText");
  get << 0 << count->toInt();
  auto answer = co_await call(std::move(get), "s");
  if (!answer) co_return std::unexpected(answer.error());
  co_return ReportedText{answer->arguments().first().toString().toStdU16String(), count->toInt()};
}

// Answers none both for no selection and for an empty one: 3 to 7 is a span, 5 to 5 is none.
// Offsets are in the toolkit's own counting.
asio::awaitable<TreeResult<std::optional<TextSpan>>> AtspiTree::selection(const std::string& path) {
  auto first = message(path, textInterface, "GetSelection");
  first << 0;
  auto count = send(message(path, textInterface, "GetNSelections"));
  auto span = send(first);
  auto countAnswer = co_await reply(count, "i");
  auto spanAnswer = co_await reply(span, "ii");
  // The count is judged before the span's error, because GetSelection(0) may well be refused when
  // nothing is selected, and that is no failure.
  if (!countAnswer) co_return std::unexpected(countAnswer.error());
  if (countAnswer->arguments().first().toInt() < 1) co_return std::nullopt;
  if (!spanAnswer) co_return std::unexpected(spanAnswer.error());
  const auto start = spanAnswer->arguments()[0].toInt();
  const auto end = spanAnswer->arguments()[1].toInt();
  if (start < 0 || end < start) co_return unexpectedCase(AccessibilityErrorKind::failed);
  if (start == end) co_return std::nullopt;
  co_return TextSpan{start, end};
}

asio::awaitable<TreeResult<std::int64_t>> AtspiTree::caret(const std::string& path) {
  auto offset = co_await property(path, textInterface, "CaretOffset");
  if (!offset) co_return std::unexpected(offset.error());
  if (offset->typeId() != QMetaType::Int) co_return unexpectedCase(AccessibilityErrorKind::failed);
  // A negative offset means the object answered but has no caret to tell, so it is kept apart from
  // failed.
  if (offset->toInt() < 0) co_return unexpectedCase(AccessibilityErrorKind::noValue);
  co_return offset->toInt();
}

// Both calls answer with the text, its start and its end; the text is ignored. Spans match the
// offsets by position, so two offsets in one line give the same span twice. An empty line, with
// start equal to end, is valid.
asio::awaitable<std::vector<TreeResult<TextSpan>>> AtspiTree::askLines(const std::string& path,
                                                                       const std::vector<std::int64_t>& offsets,
                                                                       bool older) {
  std::vector<QDBusPendingCall> pending;
  for (const auto offset : offsets) {
    auto get = message(path, textInterface, older ? "GetTextAtOffset" : "GetStringAtOffset");
    get << static_cast<int>(offset) << (older ? atspi::lineStartBoundary : atspi::lineGranularity);
    pending.push_back(send(get));
  }
  std::vector<TreeResult<TextSpan>> lines;
  for (auto& call : pending) {
    auto answer = co_await reply(call, "sii");
    if (!answer) {
      lines.push_back(std::unexpected(answer.error()));
      continue;
    }
    const auto start = answer->arguments()[1].toInt();
    const auto end = answer->arguments()[2].toInt();
    if (start < 0 || end < start) lines.push_back(unexpectedCase(AccessibilityErrorKind::failed));
    else lines.push_back(TextSpan{start, end});
  }
  co_return lines;
}

asio::awaitable<std::vector<TreeResult<TextSpan>>> AtspiTree::lines(const std::string& path,
                                                                    const std::vector<std::int64_t>& offsets) {
  if (!responding_)
    co_return std::vector<TreeResult<TextSpan>>(offsets.size(), unexpectedCase(AccessibilityErrorKind::notResponding));
  auto lines = co_await askLines(path, offsets, olderLines_);
  // Qt 6.4 has only the older call, by boundary (and answers as if the
  // object were not there).
  const bool refused = !lines.empty() && !lines.front() &&
                       (lines.front().error().kind() == AccessibilityErrorKind::notSupported ||
                        lines.front().error().kind() == AccessibilityErrorKind::gone);
  // Only the first answer decides, and the whole batch is then asked again. The choice is
  // remembered for the application, so later calls go straight to the older method. A time-out is
  // not a refusal and causes no second round.
  if (refused && !olderLines_) {
    olderLines_ = true;
    lines = co_await askLines(path, offsets, true);
  }
  co_return lines;
}

asio::awaitable<AtspiTree::Toolkit> AtspiTree::toolkit() {
  if (!toolkit_) {
    auto name = co_await property(applicationRoot, "org.a11y.atspi.Application", "ToolkitName");
    auto version = co_await property(applicationRoot, "org.a11y.atspi.Application", "Version");
    auto application = co_await property(applicationRoot, accessibleInterface, "Name");
    // Kept even when some reads failed, with empty strings in their place, so these three
    // questions are asked once. An empty name matches none of the toolkits tested for.
    toolkit_ = Toolkit{name ? name->toString() : QString(), version ? version->toString() : QString(),
                       application ? application->toString() : QString()};
  }
  co_return *toolkit_;
}

// Gives the coordinate type to ask for and the origin to add to the answers. Only a success is
// kept; without a window origin the next call tries again.
asio::awaitable<TreeResult<AtspiTree::Coordinates>> AtspiTree::coordinates() {
  if (coordinates_) co_return *coordinates_;
  const auto [name, version, application] = co_await toolkit();
  const auto window = co_await windowSpace_();
  // GTK 4 has no screen coordinates (it refuses them for text); it counts
  // from its window's top-left corner. LibreOffice's screen coordinates
  // count from the window manager's frame, a title bar above its window.
  // On Wayland every program counts from its window.
  const bool gtk4 = name.compare("GTK", Qt::CaseInsensitive) == 0 && version.startsWith(QLatin1String("4."));
  if (!window.screenCoordinates || gtk4 || application == QLatin1String("soffice")) {
    if (!window.origin) co_return unexpectedCase(AccessibilityErrorKind::failed);
    Point origin = *window.origin;
    // A Qt window without screen coordinates may draw its own decoration, so its contents start
    // inside the frame. With the origin at (100, 50) and an inset of (4, 30), positions count from
    // (104, 80). If the frame's size cannot be learned, the origin stays as it was.
    if (!window.screenCoordinates && window.frameSize && name.compare("Qt", Qt::CaseInsensitive) == 0) {
      const auto content = co_await activeFrameSize();
      if (content) {
        const auto inset = drawnDecorationInset(*window.frameSize, *content);
        origin = {origin.x + inset.x, origin.y + inset.y};
      }
    }
    coordinates_ = Coordinates{atspi::windowCoordinates, origin};
    co_return *coordinates_;
  }
  // The origin is zero because these answers already lie on the screen.
  coordinates_ = Coordinates{atspi::screenCoordinates, {}};
  co_return *coordinates_;
}

asio::awaitable<std::optional<Size>> AtspiTree::activeFrameSize() {
  const auto all = co_await windows();
  if (!all) co_return std::nullopt;
  std::vector<std::string> paths;
  for (const auto& window : *all)
    if (window.application == application_.toStdString()) paths.push_back(window.path);
  const auto states = co_await nodeStates(paths);
  // The active window, else the first one shown (Chromium marks none active).
  std::optional<std::string> frame;
  // Two passes, so an active window wins over one that is merely showing, even if it comes later
  // in the list. Windows whose state could not be read are passed over.
  for (const auto wanted : {atspi::State::active, atspi::State::showing}) {
    for (std::size_t index = 0; index < paths.size() && !frame; ++index)
      if (states[index] && states[index]->states.has(wanted)) frame = paths[index];
    if (frame) break;
  }
  if (!frame) co_return std::nullopt;
  auto get = message(*frame, componentInterface, "GetExtents");
  get << atspi::windowCoordinates;
  // The space is given here by hand, with a zero origin, because coordinates() is waiting for this
  // result: going through extents() would enter coordinates() again before it has stored anything,
  // without end. Only the size is used.
  const auto extents = co_await screenRect(send(get), "(iiii)", Coordinates{atspi::windowCoordinates, {}});
  if (!extents) co_return std::nullopt;
  co_return extents->size;
}

asio::awaitable<TreeResult<Rect>> AtspiTree::screenRect(QDBusPendingCall pending, const char* signature,
                                                        const Coordinates& space) {
  auto answer = co_await reply(std::move(pending), signature);
  if (!answer) co_return std::unexpected(answer.error());
  const auto values = fourIntegersOf(*answer);
  if (!values) co_return unexpectedCase(AccessibilityErrorKind::failed);
  const auto [x, y, width, height] = *values;
  // Tested before the origin is added, as INT_MIN plus an origin would pass for a real, far-off
  // position. A width or height of 0 is accepted. With origin (100, 50), a reported (10, 20)
  // becomes (110, 70).
  if (width < 0 || height < 0 || x == INT_MIN || y == INT_MIN) co_return unexpectedCase(AccessibilityErrorKind::failed);
  co_return Rect{{x + space.origin.x, y + space.origin.y}, {static_cast<double>(width), static_cast<double>(height)}};
}

asio::awaitable<TreeResult<Rect>> AtspiTree::extents(const std::string& path) {
  auto space = co_await coordinates();
  if (!space) co_return std::unexpected(space.error());
  // Needed again after coordinates(): toolkit() swallows its errors, so a time-out there can leave
  // a usable space while the application no longer answers, and send() does not check.
  if (!responding_) co_return unexpectedCase(AccessibilityErrorKind::notResponding);
  auto get = message(path, componentInterface, "GetExtents");
  get << space->type;
  co_return co_await screenRect(send(get), "(iiii)", *space);
}

// One coordinate space serves the whole batch. When it is not available, its error is repeated for
// each offset, so the results always match the offsets by position.
asio::awaitable<std::vector<TreeResult<Rect>>> AtspiTree::characterExtents(const std::string& path,
                                                                          const std::vector<std::int64_t>& offsets) {
  auto space = co_await coordinates();
  if (!space || !responding_)
    co_return std::vector<TreeResult<Rect>>(
        offsets.size(), std::unexpected(space ? AccessibilityError(AccessibilityErrorKind::notResponding) : space.error()));
  std::vector<QDBusPendingCall> pending;
  for (const auto offset : offsets) {
    auto get = message(path, textInterface, "GetCharacterExtents");
    get << static_cast<int>(offset) << space->type;
    pending.push_back(send(get));
  }
  std::vector<TreeResult<Rect>> rects;
  for (auto& call : pending) rects.push_back(co_await screenRect(call, "iiii", *space));
  co_return rects;
}

asio::awaitable<TreeResult<void>> AtspiTree::select(const std::string& path, TextSpan span) {
  if (span.start == span.end) co_return co_await collapse(path, span.start);
  auto count = co_await call(message(path, textInterface, "GetNSelections"), "i");
  if (!count) co_return std::unexpected(count.error());
  // A selection that exists is changed in place, since AddSelection would put a second one beside
  // it.
  if (count->arguments().first().toInt() > 0) {
    auto set = message(path, textInterface, "SetSelection");
    set << 0 << static_cast<int>(span.start) << static_cast<int>(span.end);
    co_return co_await succeeded(std::move(set));
  }
  // GTK 4.8 text views select but never answer AddSelection (their reply
  // has the wrong type): send it without waiting and read the selection
  // back, which the bus delivers after it.
  auto add = message(path, textInterface, "AddSelection");
  add << static_cast<int>(span.start) << static_cast<int>(span.end);
  if (!bus_.send(add)) co_return unexpectedCase(AccessibilityErrorKind::gone);
  auto now = co_await selection(path);
  if (!now) co_return std::unexpected(now.error());
  // A missing selection also differs from the span, so it fails here. So does a shortened one:
  // asked for 3 to 9 and read back as 3 to 7, the call reports failed.
  if (*now != span) co_return unexpectedCase(AccessibilityErrorKind::failed);
  co_return TreeResult<void>{};
}

asio::awaitable<TreeResult<void>> AtspiTree::collapse(const std::string& path, std::int64_t offset) {
  // Used twice, and each use builds a new message. The lambda returns the awaitable, into which
  // the message has been moved, so nothing refers to its local variable once it has returned.
  auto place = [&] {
    auto set = message(path, textInterface, "SetCaretOffset");
    set << static_cast<int>(offset);
    return succeeded(std::move(set));
  };
  if (auto placed = co_await place(); !placed) co_return placed;
  // Writer, once it has selected for an assistive program, stretches the
  // selection from its old anchor to the new caret: the selection is
  // removed and the caret placed again.
  auto left = co_await selection(path);
  if (left && *left) {
    auto remove = message(path, textInterface, "RemoveSelection");
    remove << 0;
    if (auto removed = co_await succeeded(std::move(remove)); !removed) co_return removed;
    if (auto placed = co_await place(); !placed) co_return placed;
    left = co_await selection(path);
  }
  // Covers both readings: the first one when there was nothing to remove, or the one made after
  // the removal.
  if (!left) co_return std::unexpected(left.error());
  auto caretNow = co_await caret(path);
  if (!caretNow) co_return std::unexpected(caretNow.error());
  // Success means what was read back, not what the calls claimed: for offset 5 there must be no
  // selection left and the caret must be at 5.
  if (*left || *caretNow != offset) co_return unexpectedCase(AccessibilityErrorKind::failed);
  co_return TreeResult<void>{};
}

// Erases, then inserts at the same start, which the erasing does not move. Replacing 6 to 11 of
// "hello world" by "there" sends DeleteText(6, 11) and InsertText(6, "there", 5). An empty span
// only inserts, an empty text only erases, and with both empty nothing is sent.
asio::awaitable<TreeResult<void>> AtspiTree::replace(const std::string& path, TextSpan span,
                                                     const std::u16string& text) {
  if (span.end > span.start) {
    auto erase = message(path, editableTextInterface, "DeleteText");
    erase << static_cast<int>(span.start) << static_cast<int>(span.end);
    if (auto erased = co_await succeeded(std::move(erase)); !erased) co_return erased;
  }
  if (text.empty()) co_return TreeResult<void>{};
  // The length is in UTF-8 bytes for GTK; it is never less than the
  // character count others may read it as.
  const auto inserted = utf16(text);
  auto insert = message(path, editableTextInterface, "InsertText");
  // The byte length comes from the converted text: "né" has two characters but is sent with length
  // 3.
  insert << static_cast<int>(span.start) << inserted << static_cast<int>(inserted.toUtf8().size());
  co_return co_await succeeded(std::move(insert));
}

// Replaces the whole contents in one call, so no offsets are needed. The result is the
// application's own answer; the text is not read back here.
asio::awaitable<TreeResult<void>> AtspiTree::setText(const std::string& path, const std::u16string& text) {
  auto set = message(path, editableTextInterface, "SetTextContents");
  set << utf16(text);
  co_return co_await succeeded(std::move(set));
}

}  // namespace quellmar::platform
