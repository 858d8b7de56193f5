/*
 * Plays an application's accessibility tree on D-Bus around one text field, with answers that can
 * be slow, absent or misleading on request. The constructor builds a table of objects by path.
 * handleMessage counts a method call, asks answers_ for its rule and passes what answer returns to
 * deliver, which sends, delays or drops it. answer looks up the object and hands the call to the
 * method for its interface. Text, caret and cells come from field_ at the time of the call, so an
 * edit shows in the next reply.
 */
#include "PeerObjects.h"

#include <QDBusVariant>
#include <QTimer>

#include <algorithm>
#include <initializer_list>
#include <sstream>
#include <thread>

namespace quellmar::testing::peer {

namespace {

constexpr const char* accessibleInterface = "org.a11y.atspi.Accessible";
constexpr const char* applicationInterface = "org.a11y.atspi.Application";
constexpr const char* componentInterface = "org.a11y.atspi.Component";
constexpr const char* textInterface = "org.a11y.atspi.Text";
constexpr const char* editableTextInterface = "org.a11y.atspi.EditableText";
constexpr const char* collectionInterface = "org.a11y.atspi.Collection";
constexpr const char* hypertextInterface = "org.a11y.atspi.Hypertext";

// AT-SPI's numbers.
constexpr std::uint32_t roleFrame = 23;
constexpr std::uint32_t roleListItem = 32;
constexpr std::uint32_t roleText = 61;
constexpr std::uint32_t roleParagraph = 73;
constexpr std::uint32_t roleApplication = 75;
constexpr std::uint32_t roleEntry = 79;
// Bit positions, not masks. `selectableText` at 38 is why a state set takes 64 bits.
enum State : unsigned {
  active = 1,
  editable = 7,
  enabled = 8,
  focusable = 11,
  focused = 12,
  multiLine = 17,
  resizable = 21,
  sensitive = 24,
  showing = 25,
  singleLine = 26,
  visible = 30,
  selectableText = 38,
};
constexpr std::uint32_t windowCoordinates = 1;
constexpr int characterGranularity = 0;
constexpr int characterBoundary = 0;

std::uint64_t statesOf(std::initializer_list<State> states) {
  std::uint64_t bits = 0;
  // The 1 is widened before the shift, since shifting a 32-bit value by 38 would be undefined.
  for (const auto state : states) bits |= std::uint64_t{1} << state;
  return bits;
}

// Where the field lies in its window.
constexpr PixelRect fieldInWindow{10, 10, PeerWindow::width - 20, PeerWindow::height - 20};

// A reference is a bus name with a path. The connection's unique name marks the object as the
// peer's own, in contrast to the foreign references the shape may bring.
QVariant reference(const QDBusConnection& bus, const QString& path) {
  return QVariant::fromValue(ObjectReference{bus.baseService(), QDBusObjectPath(path)});
}

QDBusMessage unknownMethod(const QDBusMessage& call) {
  return call.createErrorReply(QDBusError::UnknownMethod, call.interface() + "." + call.member() + " is not served");
}

// A missing argument reads as 0, and so does one that does not convert to a number, so callers
// need no count check of their own.
std::int64_t integer(const QDBusMessage& call, int index) {
  const auto arguments = call.arguments();
  return index < arguments.size() ? arguments[index].toLongLong() : 0;
}

// Replies with three separate values: the text, its start and its end. The span must lie inside
// the text, as substr throws when the start is past the end; the callers clamp the offset first.
QDBusMessage lineReply(const QDBusMessage& call, const PeerField& field, Span span) {
  const auto text = QString::fromStdU16String(
      field.text().substr(static_cast<std::size_t>(span.start), static_cast<std::size_t>(span.end - span.start)));
  return call.createReply(QVariantList{text, static_cast<int>(span.start), static_cast<int>(span.end)});
}

PixelRect unite(const PixelRect& a, const PixelRect& b) {
  const int left = std::min(a.x, b.x);
  const int top = std::min(a.y, b.y);
  const int right = std::max(a.x + a.width, b.x + b.width);
  const int bottom = std::max(a.y + a.height, b.y + b.height);
  return {left, top, right - left, bottom - top};
}

}  // namespace

// Parent and child links are stored on both sides, as paths. An object added under the frame needs
// framePath as its parent and its own path in `frameChildren`, or GetChildren and GetIndexInParent
// would disagree about it.
PeerObjects::PeerObjects(PeerField& field, PeerWindow& window, PeerAnswers& answers, QDBusConnection bus,
                         const PeerShape& shape)
    : field_(field), window_(window), shape_(shape), answers_(answers), bus_(std::move(bus)) {
  // Another program's object in the frame claims the focus the field then lacks.
  const auto fieldState = statesOf({editable, enabled, focusable, sensitive, showing, visible, selectableText,
                                    field_.isMultiLine() ? multiLine : singleLine}) |
                          (shape_.foreignFocus ? 0 : statesOf({focused}));
  QStringList frameChildren;
  // Rows go in ahead of the field: with 3 rows the field is number 3 among the frame's own
  // children, and a stale paragraph would be number 4.
  for (int row = 0; row < shape_.rows; ++row) {
    const auto path = QStringLiteral("/org/a11y/atspi/accessible/row/%1").arg(row);
    objects_[path] = {path, roleListItem, statesOf({enabled, showing, visible}), {accessibleInterface},
                      QString(), framePath, {}, std::nullopt};
    frameChildren.push_back(path);
  }
  frameChildren.push_back(fieldPath);
  // This object claims to be focused and editable, whatever the field claims, but lists no
  // EditableText interface, so edits sent to it are refused.
  if (shape_.staleParagraph) {
    objects_[stalePath] = {stalePath,
                           roleParagraph,
                           statesOf({editable, enabled, focusable, focused, sensitive, showing, visible, multiLine}),
                           {accessibleInterface, textInterface},
                           QString(),
                           framePath,
                           {},
                           std::nullopt};
    frameChildren.push_back(stalePath);
  }
  // The empty parent marks the root: GetIndexInParent then finds no parent and answers -1, and the
  // Parent property names the registry instead.
  objects_[rootPath] = {rootPath,       roleApplication, 0, {accessibleInterface, applicationInterface},
                        "quellmar-peer", QString(),       {framePath}, std::nullopt};
  // The last value is the frame's foreign child. It is the same object whose presence takes the
  // focused state from the field.
  objects_[framePath] = {framePath,
                         roleFrame,
                         statesOf({active, enabled, sensitive, showing, visible, resizable}),
                         {accessibleInterface, componentInterface, collectionInterface},
                         "Quellmar peer",
                         rootPath,
                         frameChildren,
                         shape_.foreignFocus};
  QStringList fieldInterfaces{accessibleInterface, componentInterface, textInterface, editableTextInterface};
  // answer refuses interfaces an object does not list, so hypertext is reached only when this
  // entry is there.
  if (shape_.foreignLink) fieldInterfaces.push_back(hypertextInterface);
  objects_[fieldPath] = {fieldPath,
                         field_.isMultiLine() ? roleText : roleEntry,
                         fieldState,
                         fieldInterfaces,
                         "Peer field",
                         framePath,
                         {},
                         shape_.foreignChild};
}

// The foreign child comes first and shifts the peer's own by one: with it present, index 1 is the
// first of `object.children`. The ChildCount property counts it separately and has to follow any
// change here.
QList<ObjectReference> PeerObjects::childrenOf(const PeerObject& object) const {
  QList<ObjectReference> children;
  if (object.foreignChild) children.push_back(*object.foreignChild);
  for (const auto& child : object.children) children.push_back({bus_.baseService(), QDBusObjectPath(child)});
  return children;
}

QString PeerObjects::introspect(const QString&) const { return {}; }

bool PeerObjects::handleMessage(const QDBusMessage& message, const QDBusConnection&) {
  if (message.type() != QDBusMessage::MethodCallMessage) return false;
  std::string name = message.member().toStdString();
  // A property call is named after its property, so that rules and counts can single one out: a
  // Get for CaretOffset becomes "Get.CaretOffset". GetAll carries just an interface, so its name
  // stays as it is.
  if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties") && message.arguments().size() >= 2)
    name += "." + message.arguments()[1].toString().toStdString();
  // Counted before the rule is applied, so a lost call still appears in callCounts.
  ++calls_[name];
  const auto rule = answers_.decide(name);
  // True tells Qt that the call was dealt with. With false Qt would send an error reply itself,
  // and the caller would get an answer where it should get silence. answer is skipped, so the call
  // has no effect either.
  if (rule.how == Answer::lost) return true;
  // Sleeps on the handling thread on purpose: other calls dispatched there have to wait too. The
  // call is carried out after the pause.
  if (rule.how == Answer::busy) std::this_thread::sleep_for(rule.delay);
  // The call is carried out before deliver looks at the rule. For `late` and `mute` an edit
  // therefore takes effect at once, and just its reply is held back or dropped.
  deliver(answer(message), rule);
  return true;
}

void PeerObjects::deliver(const QDBusMessage& reply, const AnswerRule& rule) {
  switch (rule.how) {
    case Answer::normally:
    case Answer::busy: bus_.send(reply); return;
    case Answer::late:
      // Tracks how many late replies were pending together. Two calls that overlap raise the mark
      // to 2; a caller that waits for each reply before the next call keeps it at 1.
      mostUnanswered_ = std::max(mostUnanswered_, ++unanswered_);
      // The reply is copied into the timer's function because it has to outlive this call. It is
      // sent from the event loop, which stays free for other calls in the meantime.
      QTimer::singleShot(rule.delay, [this, reply] {
        bus_.send(reply);
        --unanswered_;
      });
      return;
    case Answer::lost:
    case Answer::mute: return;
  }
}

QDBusMessage PeerObjects::answer(const QDBusMessage& call) {
  const auto found = objects_.find(call.path());
  if (found == objects_.end())
    return call.createErrorReply(QDBusError::UnknownObject, call.path() + " is not an object of the peer");
  const auto& object = found->second;
  const auto interface = call.interface();
  // Has to come before the check of listed interfaces, because no object lists Properties.
  // property looks at the interface named in the arguments instead.
  if (interface == QLatin1String("org.freedesktop.DBus.Properties")) return property(call, object);
  if (!object.interfaces.contains(interface)) return unknownMethod(call);
  if (interface == QLatin1String(accessibleInterface)) return accessible(call, object);
  if (interface == QLatin1String(componentInterface)) return component(call, object);
  if (interface == QLatin1String(textInterface)) return object.path == QLatin1String(stalePath) ? staleText(call) : text(call);
  if (interface == QLatin1String(editableTextInterface)) return editableText(call);
  if (interface == QLatin1String(hypertextInterface)) return hypertext(call);
  // As many objects as the frame holds, the one it says is focused last.
  if (interface == QLatin1String(collectionInterface) && call.member() == QLatin1String("GetMatches")) {
    auto matches = childrenOf(objects_.at(framePath));
    // childrenOf puts the foreign object at the front, so this moves it from index 0 to the end
    // and leaves the order of the others alone.
    if (shape_.foreignFocus) matches.move(0, matches.size() - 1);
    return call.createReply(QVariant::fromValue(matches));
  }
  return unknownMethod(call);
}

QDBusMessage PeerObjects::accessible(const QDBusMessage& call, const PeerObject& object) {
  const auto member = call.member();
  if (member == QLatin1String("GetRole")) return call.createReply(QVariant::fromValue(object.role));
  // Both names are the role's number written out, "79" for a single-line field, so no real role
  // name can be read from them.
  if (member == QLatin1String("GetRoleName") || member == QLatin1String("GetLocalizedRoleName"))
    return call.createReply(QString::number(object.role));
  // The set travels as two 32-bit words, the low one first: `focused` (12) is bit 12 of the first,
  // `selectableText` (38) is bit 6 of the second.
  if (member == QLatin1String("GetState"))
    return call.createReply(QVariant::fromValue(
        QList<uint>{static_cast<uint>(object.states & 0xffffffffU), static_cast<uint>(object.states >> 32)}));
  if (member == QLatin1String("GetInterfaces")) return call.createReply(object.interfaces);
  if (member == QLatin1String("GetChildren")) return call.createReply(QVariant::fromValue(childrenOf(object)));
  if (member == QLatin1String("GetChildAtIndex")) {
    const auto index = integer(call, 0);
    const auto children = childrenOf(object);
    // An index out of range gets a reference to the null path, not an error, so the caller has to
    // look at the path.
    if (index < 0 || index >= children.size()) return call.createReply(reference(bus_, "/org/a11y/atspi/null"));
    return call.createReply(QVariant::fromValue(children[static_cast<qsizetype>(index)]));
  }
  if (member == QLatin1String("GetIndexInParent")) {
    const auto parent = objects_.find(object.parent);
    return call.createReply(parent == objects_.end() ? -1 : static_cast<int>(parent->second.children.indexOf(object.path)));
  }
  if (member == QLatin1String("GetApplication")) return call.createReply(reference(bus_, rootPath));
  if (member == QLatin1String("GetAttributes")) return call.createReply(QVariant::fromValue(QMap<QString, QString>{}));
  return unknownMethod(call);
}

QDBusMessage PeerObjects::property(const QDBusMessage& call, const PeerObject& object) {
  const auto arguments = call.arguments();
  const auto interface = arguments.value(0).toString();
  // Set is acknowledged but changes nothing.
  if (call.member() == QLatin1String("Set")) return call.createReply();
  // Looks a property up under the requested interface. An invalid QVariant means the object has no
  // such property there; an empty string is a valid value, so Description is answered with empty
  // text and not with an error.
  const auto valueOf = [&](const QString& name) -> QVariant {
    if (interface == QLatin1String(accessibleInterface)) {
      if (name == QLatin1String("Name")) return object.name;
      if (name == QLatin1String("Description") || name == QLatin1String("Locale") ||
          name == QLatin1String("AccessibleId") || name == QLatin1String("HelpText"))
        return QString();
      if (name == QLatin1String("Parent"))
        return object.parent.isEmpty() ? QVariant::fromValue(ObjectReference{"org.a11y.atspi.Registry",
                                                                             QDBusObjectPath(rootPath)})
                                       : reference(bus_, object.parent);
      // With childCountLies the frame says 2 whatever it holds, while GetChildren still returns
      // the full list. Otherwise the number matches childrenOf.
      if (name == QLatin1String("ChildCount"))
        return shape_.childCountLies && object.path == QLatin1String(framePath)
                   ? 2
                   : static_cast<int>(object.children.size()) + (object.foreignChild ? 1 : 0);
    }
    if (interface == QLatin1String(applicationInterface) && object.path == QLatin1String(rootPath)) {
      if (name == QLatin1String("ToolkitName")) return QStringLiteral("QuellmarPeer");
      if (name == QLatin1String("Version")) return QStringLiteral("1.0");
      if (name == QLatin1String("AtspiVersion")) return QStringLiteral("2.1");
      if (name == QLatin1String("Id")) return 0;
    }
    if (interface == QLatin1String(textInterface) && object.path == QLatin1String(stalePath)) {
      if (name == QLatin1String("CharacterCount")) return static_cast<int>(std::u16string_view(staleContents).size());
      if (name == QLatin1String("CaretOffset")) return -1;
    }
    if (interface == QLatin1String(textInterface) && object.path == QLatin1String(fieldPath)) {
      // The skew makes the count differ from the text on purpose: 5 units with a skew of 2 are
      // reported as 7, while GetText still returns 5.
      if (name == QLatin1String("CharacterCount")) return static_cast<int>(field_.length() + shape_.countSkew);
      if (name == QLatin1String("CaretOffset")) return static_cast<int>(field_.caret());
    }
    return {};
  };
  if (call.member() == QLatin1String("GetAll")) {
    QVariantMap all;
    // Tries each name and keeps those valid for the interface asked for: for Text on the field
    // that leaves CharacterCount and CaretOffset.
    for (const auto* name : {"Name", "Description", "Parent", "ChildCount", "ToolkitName", "Version", "AtspiVersion",
                             "CharacterCount", "CaretOffset"})
      if (auto value = valueOf(QString::fromLatin1(name)); value.isValid()) all.insert(name, value);
    return call.createReply(QVariant::fromValue(all));
  }
  const auto value = valueOf(arguments.value(1).toString());
  if (!value.isValid()) return call.createErrorReply(QDBusError::UnknownProperty, "no such property");
  return call.createReply(QVariant::fromValue(QDBusVariant(value)));
}

PixelRect PeerObjects::extentsOf(const PeerObject& object, std::uint32_t coordinateType) {
  // Each object but the field is given the whole window as its place, rows included.
  PixelRect rect{0, 0, PeerWindow::width, PeerWindow::height};
  if (object.path == QLatin1String(fieldPath)) rect = fieldInWindow;
  // Any other coordinate type is treated as relative to the screen, which adds the window's
  // origin. With the origin at (100, 50) the field's corner goes from (10, 10) to (110, 60).
  if (coordinateType != windowCoordinates) {
    const auto origin = window_.origin();
    rect.x += origin.x;
    rect.y += origin.y;
  }
  return rect;
}

PixelRect PeerObjects::characterExtents(std::int64_t offset, std::uint32_t coordinateType) {
  // The offset equal to the length is let through: it is the cell behind the last character, where
  // a caret can stand. Beyond that the answer is an all-zero rectangle.
  if (offset < 0 || offset > field_.length()) return {};
  auto rect = field_.characterRect(offset);
  const auto frame = extentsOf(objects_.at(fieldPath), coordinateType);
  rect.x += frame.x;
  rect.y += frame.y;
  return rect;
}

QDBusMessage PeerObjects::component(const QDBusMessage& call, const PeerObject& object) {
  const auto member = call.member();
  // GetSize passes no coordinate type, so 0 is read here; that does no harm, since the type
  // affects the position alone.
  const auto rect = extentsOf(object, static_cast<std::uint32_t>(integer(call, 0)));
  // GetExtents answers with one structure, whereas GetPosition and GetSize return two separate
  // integers.
  if (member == QLatin1String("GetExtents"))
    return call.createReply(QVariant::fromValue(Box{rect.x, rect.y, rect.width, rect.height}));
  if (member == QLatin1String("GetPosition")) return call.createReply(QVariantList{rect.x, rect.y});
  if (member == QLatin1String("GetSize")) return call.createReply(QVariantList{rect.width, rect.height});
  return unknownMethod(call);
}

QDBusMessage PeerObjects::text(const QDBusMessage& call) {
  const auto member = call.member();
  const auto length = field_.length();
  if (member == QLatin1String("GetText")) {
    const auto start = std::clamp<std::int64_t>(integer(call, 0), 0, length);
    auto end = integer(call, 1);
    // A negative end means up to the end of the text. Otherwise it is kept at or above the start,
    // so a reversed range gives an empty string and not a negative length.
    end = end < 0 ? length : std::clamp<std::int64_t>(end, start, length);
    return call.createReply(QString::fromStdU16String(
        field_.text().substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start))));
  }
  if (member == QLatin1String("GetCharacterAtOffset")) {
    const auto offset = integer(call, 0);
    // Returns one UTF-16 unit, so a character outside the basic plane shows up as one half of its
    // surrogate pair. Outside the text the answer is 0.
    return call.createReply(offset < 0 || offset >= length ? 0 : static_cast<int>(field_.text()[static_cast<std::size_t>(offset)]));
  }
  if (member == QLatin1String("GetStringAtOffset") || member == QLatin1String("GetTextAtOffset")) {
    const auto offset = std::clamp<std::int64_t>(integer(call, 0), 0, length);
    const auto unit = integer(call, 1);
    // The two members number their units separately, hence the two constants. Any unit but the
    // character one is answered with the whole paragraph.
    const bool character = member == QLatin1String("GetStringAtOffset") ? unit == characterGranularity
                                                                         : unit == characterBoundary;
    // At the end of the text the span shrinks to nothing, giving an empty string.
    if (character) return lineReply(call, field_, {offset, std::min(offset + 1, length)});
    return lineReply(call, field_, field_.lineAt(offset));
  }
  if (member == QLatin1String("GetCharacterExtents")) {
    const auto rect = characterExtents(integer(call, 0), static_cast<std::uint32_t>(integer(call, 1)));
    return call.createReply(QVariantList{rect.x, rect.y, rect.width, rect.height});
  }
  if (member == QLatin1String("GetRangeExtents")) {
    const auto start = std::clamp<std::int64_t>(integer(call, 0), 0, length);
    const auto end = std::clamp<std::int64_t>(integer(call, 1), start, length);
    const auto type = static_cast<std::uint32_t>(integer(call, 2));
    auto rect = characterExtents(start, type);
    // Starts from the first cell, so an empty range still yields the cell at its start. For
    // "ab\ncd" in full, the cells span columns 0 to 1 on two lines, and the union is 16 wide and
    // 32 high.
    for (auto offset = start + 1; offset < end; ++offset) rect = unite(rect, characterExtents(offset, type));
    return call.createReply(QVariantList{rect.x, rect.y, rect.width, rect.height});
  }
  if (member == QLatin1String("GetOffsetAtPoint")) {
    const auto frame = extentsOf(objects_.at(fieldPath), static_cast<std::uint32_t>(integer(call, 2)));
    return call.createReply(static_cast<int>(
        field_.offsetAt(static_cast<int>(integer(call, 0)) - frame.x, static_cast<int>(integer(call, 1)) - frame.y)));
  }
  const auto selection = field_.selection();
  const bool selected = selection.end > selection.start;
  if (member == QLatin1String("GetNSelections")) return call.createReply(selected ? 1 : 0);
  if (member == QLatin1String("GetSelection")) {
    // There is at most one selection, number 0. Other numbers, or nothing selected, give 0, 0 and
    // no error.
    if (!selected || integer(call, 0) != 0) return call.createReply(QVariantList{0, 0});
    return call.createReply(QVariantList{static_cast<int>(selection.start), static_cast<int>(selection.end)});
  }
  const auto fits = [&](std::int64_t start, std::int64_t end) { return start >= 0 && end >= start && end <= length; };
  if (member == QLatin1String("AddSelection") || member == QLatin1String("SetSelection")) {
    // SetSelection carries the selection's number ahead of the offsets, AddSelection does not. The
    // number is not looked at, and either call replaces the one selection.
    const int first = member == QLatin1String("SetSelection") ? 1 : 0;
    const auto start = integer(call, first);
    const auto end = integer(call, first + 1);
    if (!fits(std::min(start, end), std::max(start, end))) return call.createReply(false);
    // Offsets given in reverse are put in order, so 5, 2 selects [2, 5) and the caret always goes
    // to the larger one.
    field_.select({std::min(start, end), std::max(start, end)});
    return call.createReply(true);
  }
  if (member == QLatin1String("RemoveSelection")) {
    // An empty span at the caret drops the selection without moving the caret.
    field_.select({field_.caret(), field_.caret()});
    return call.createReply(true);
  }
  if (member == QLatin1String("SetCaretOffset")) {
    const auto offset = integer(call, 0);
    // An offset outside the text is refused here; select by itself would clamp it and hide the
    // caller's mistake.
    if (!fits(offset, offset)) return call.createReply(false);
    field_.select({offset, offset});
    return call.createReply(true);
  }
  return unknownMethod(call);
}

QDBusMessage PeerObjects::editableText(const QDBusMessage& call) {
  const auto member = call.member();
  if (member == QLatin1String("SetTextContents")) {
    field_.setText(call.arguments().value(0).toString().toStdU16String());
    return call.createReply(true);
  }
  if (member == QLatin1String("InsertText"))
    return call.createReply(field_.insert(integer(call, 0), call.arguments().value(1).toString().toStdU16String()));
  // The offsets go on unclamped: remove checks them and its false becomes the reply.
  if (member == QLatin1String("DeleteText")) return call.createReply(field_.remove({integer(call, 0), integer(call, 1)}));
  return unknownMethod(call);
}

// Serves fixed contents apart from field_, so edits never show here. Of the Text methods it knows
// just GetText and GetNSelections; others get the unknown-method error.
QDBusMessage PeerObjects::staleText(const QDBusMessage& call) {
  const auto text = QString::fromStdU16String(staleContents);
  if (call.member() == QLatin1String("GetText")) {
    const auto start = std::clamp<qsizetype>(integer(call, 0), 0, text.size());
    const auto end = integer(call, 1) < 0 ? text.size() : std::clamp<qsizetype>(integer(call, 1), start, text.size());
    return call.createReply(text.mid(start, end - start));
  }
  if (call.member() == QLatin1String("GetNSelections")) return call.createReply(0);
  return unknownMethod(call);
}

QDBusMessage PeerObjects::hypertext(const QDBusMessage& call) {
  const auto member = call.member();
  if (member == QLatin1String("GetNLinks")) return call.createReply(shape_.foreignLink ? 1 : 0);
  // The order of the conditions matters: the link is dereferenced in the reply, so its presence is
  // tested first.
  if (member == QLatin1String("GetLink") && shape_.foreignLink && integer(call, 0) == 0)
    return call.createReply(QVariant::fromValue(*shape_.foreignLink));
  return unknownMethod(call);
}

// Sends the Focus event and then the change of the focused state to 1, both from the field's path.
// It does not consult the object's stored states, so the caller decides when the announcement
// fits.
void PeerObjects::announceFocus() {
  const QVariantList arguments{QString(), 0, 0, QVariant::fromValue(QDBusVariant(0)), QVariant::fromValue(QVariantMap{})};
  auto focus = QDBusMessage::createSignal(fieldPath, "org.a11y.atspi.Event.Focus", "Focus");
  focus.setArguments(arguments);
  bus_.send(focus);
  auto changed = QDBusMessage::createSignal(fieldPath, "org.a11y.atspi.Event.Object", "StateChanged");
  changed.setArguments({QStringLiteral("focused"), 1, 0, QVariant::fromValue(QDBusVariant(0)),
                        QVariant::fromValue(QVariantMap{})});
  bus_.send(changed);
}

// One "name count" pair per line, then the peak of pending late replies.
std::string PeerObjects::callCounts() const {
  std::ostringstream out;
  for (const auto& [name, count] : calls_) out << name << ' ' << count << '\n';
  out << "unanswered-at-most " << mostUnanswered_ << '\n';
  return out.str();
}

void PeerObjects::forgetCalls() {
  calls_.clear();
  // Replies still pending now will go out later, so the new peak starts from their number and not
  // from 0.
  mostUnanswered_ = unanswered_;
}

}  // namespace quellmar::testing::peer
