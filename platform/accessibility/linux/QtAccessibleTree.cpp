/*
 * Answers questions about this process's own windows by calling Qt's accessibility interfaces
 * directly, starting from the object that focused() finds. A path is an accessible id in decimal:
 * elementOf writes it, and interfaceAt resolves it afresh for every question, so no interface
 * pointer is kept between calls and an object destroyed meanwhile is reported as gone. textOf and
 * editableOf build on that lookup and answer notSupported when the object lacks the part asked
 * for.
 */
#include "platform/accessibility/linux/QtAccessibleTree.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QWindow>

#include <charconv>

namespace quellmar::platform {

namespace {

using atspi::Role;
using atspi::State;

// Null unless the whole string is a number naming a live object: "12" is looked up, while "12a"
// and a number too large for the id type are not.
QAccessibleInterface* interfaceAt(const std::string& path) {
  QAccessible::Id id = 0;
  const auto [end, error] = std::from_chars(path.data(), path.data() + path.size(), id);
  if (error != std::errc{} || end != path.data() + path.size()) return nullptr;
  auto* interface = QAccessible::accessibleInterface(id);
  // An interface can outlive the object it describes; isValid tells the two cases apart.
  return interface && interface->isValid() ? interface : nullptr;
}

// uniqueId registers an interface that has no id yet, so that interfaceAt can find it by this path
// later.
AccessibleElement elementOf(QAccessibleInterface* interface) {
  return {"", std::to_string(QAccessible::uniqueId(interface)), std::nullopt};
}

// Narrows Qt's roles to those of the bus. Qt has one role for editable text, so its states choose
// among three; a role without a counterpart here becomes invalid.
Role roleOf(QAccessibleInterface* interface) {
  const auto state = interface->state();
  switch (interface->role()) {
    case QAccessible::EditableText:
      // Tested before multiLine, so a password field is passwordText whatever its other states
      // say.
      if (state.passwordEdit) return Role::passwordText;
      return state.multiLine ? Role::text : Role::entry;
    case QAccessible::StaticText: return Role::staticText;
    case QAccessible::Graphic: return Role::image;
    case QAccessible::Grouping: return Role::grouping;
    case QAccessible::Paragraph: return Role::paragraph;
    case QAccessible::Section: return Role::section;
    case QAccessible::List: return Role::list;
    case QAccessible::ListItem: return Role::listItem;
    case QAccessible::Row: return Role::tableRow;
    case QAccessible::Cell: return Role::tableCell;
    case QAccessible::Terminal: return Role::terminal;
    case QAccessible::Window:
    case QAccessible::Dialog: return Role::frame;
    case QAccessible::Pane:
    case QAccessible::Client: return Role::panel;
    default: return Role::invalid;
  }
}

// The interface's text part, or why there is none.
TreeResult<QAccessibleTextInterface*> textOf(const std::string& path) {
  auto* interface = interfaceAt(path);
  if (!interface) return unexpectedCase(AccessibilityErrorKind::gone);
  auto* text = interface->textInterface();
  if (!text) return unexpectedCase(AccessibilityErrorKind::notSupported);
  return text;
}

TreeResult<QAccessibleEditableTextInterface*> editableOf(const std::string& path) {
  auto* interface = interfaceAt(path);
  if (!interface) return unexpectedCase(AccessibilityErrorKind::gone);
  auto* editable = interface->editableTextInterface();
  // An object may offer the editing interface while it is read-only; refusing it here keeps
  // replace and setText from changing such text.
  if (!editable || interface->state().readOnly)
    return unexpectedCase(AccessibilityErrorKind::notSupported);
  return editable;
}

// Logical pixels to device pixels, as the bus would report them.
Rect devicePixels(QAccessibleInterface* interface, QRect rect) {
  const auto* window = interface->window();
  // An object without a window is taken at scale 1. At a ratio of 2, a rectangle at (10, 20) sized
  // 30 by 5 becomes (20, 40) sized 60 by 10.
  const double scale = window ? window->devicePixelRatio() : 1.0;
  return Rect{{rect.x() * scale, rect.y() * scale}, {rect.width() * scale, rect.height() * scale}};
}

}  // namespace

asio::awaitable<TreeResult<std::optional<AccessibleElement>>> QtAccessibleTree::focused() {
  auto* object = QGuiApplication::focusObject();
  if (!object) co_return std::nullopt;
  auto* interface = QAccessible::queryAccessibleInterface(object);
  if (!interface) co_return std::nullopt;
  // The focus object can be a container that keeps its own inner focus, so this descends until no
  // deeper child claims it.
  while (auto* child = interface->focusChild()) {
    // An object may name itself as its focus child; without this test the loop would not end.
    if (child == interface) break;
    interface = child;
  }
  co_return elementOf(interface);
}

asio::awaitable<TreeResult<ObjectInfo>> QtAccessibleTree::info(const std::string& path) {
  auto* interface = interfaceAt(path);
  if (!interface) co_return unexpectedCase(AccessibilityErrorKind::gone);
  const auto state = interface->state();
  ObjectInfo info;
  info.role = roleOf(interface);
  if (state.active) info.states.add(State::active);
  if (state.focused) info.states.add(State::focused);
  if (state.editable) info.states.add(State::editable);
  if (state.readOnly) info.states.add(State::readOnly);
  if (state.multiLine) info.states.add(State::multiLine);
  info.hasText = interface->textInterface() != nullptr;
  // Tells only that the interface exists. A read-only object can have this set and still be
  // refused by editableOf, so readOnly must be looked at too.
  info.hasEditableText = interface->editableTextInterface() != nullptr;
  info.name = interface->text(QAccessible::Name).toStdU16String();
  co_return info;
}

asio::awaitable<TreeResult<std::vector<AccessibleElement>>> QtAccessibleTree::children(const std::string& path) {
  auto* interface = interfaceAt(path);
  if (!interface) co_return unexpectedCase(AccessibilityErrorKind::gone);
  std::vector<AccessibleElement> children;
  // Qt may give null for an index, and such children are left out; the list can therefore be
  // shorter than childCount, and its positions need not match Qt's indexes.
  for (int index = 0; index < interface->childCount(); ++index)
    if (auto* child = interface->child(index)) children.push_back(elementOf(child));
  co_return children;
}

// Gives the same elements as children, in the same order and with the same gone error.
asio::awaitable<TreeResult<std::vector<AccessibleElement>>> QtAccessibleTree::embedded(const std::string& path) {
  co_return co_await children(path);
}

asio::awaitable<TreeResult<ReportedText>> QtAccessibleTree::text(const std::string& path) {
  auto text = textOf(path);
  if (!text) co_return std::unexpected(text.error());
  // The count is in Qt's own units, UTF-16, and so matches the length of the text; ToolkitOffsets
  // tells the unit from that match.
  const int count = (*text)->characterCount();
  co_return ReportedText{(*text)->text(0, count).toStdU16String(), count};
}

asio::awaitable<TreeResult<std::optional<TextSpan>>> QtAccessibleTree::selection(const std::string& path) {
  auto text = textOf(path);
  if (!text) co_return std::unexpected(text.error());
  // Only the first selection is reported, and one without any length counts as none.
  if ((*text)->selectionCount() < 1) co_return std::nullopt;
  int start = 0;
  int end = 0;
  (*text)->selection(0, &start, &end);
  if (start == end) co_return std::nullopt;
  // Puts the ends in order whichever way they were reported: 9 and 4 become the span 4 to 9.
  co_return TextSpan{std::min(start, end), std::max(start, end)};
}

asio::awaitable<TreeResult<std::int64_t>> QtAccessibleTree::caret(const std::string& path) {
  auto text = textOf(path);
  if (!text) co_return std::unexpected(text.error());
  co_return (*text)->cursorPosition();
}

// Gives one answer per offset, in the order asked, so callers can pair them by index. A failure
// fills its own place and the loop goes on.
asio::awaitable<std::vector<TreeResult<TextSpan>>> QtAccessibleTree::lines(
    const std::string& path, const std::vector<std::int64_t>& offsets) {
  std::vector<TreeResult<TextSpan>> lines;
  for (const auto offset : offsets) {
    auto text = textOf(path);
    if (!text) {
      lines.push_back(std::unexpected(text.error()));
      continue;
    }
    // Starting at -1 tells ends that were never found from real ones: -1 and -1 is a failure,
    // while 7 and 7 is an empty line and passes. The text that textAtOffset returns is not needed.
    int start = -1;
    int end = -1;
    (*text)->textAtOffset(static_cast<int>(offset), QAccessible::LineBoundary, &start, &end);
    if (start < 0 || end < start) lines.push_back(unexpectedCase(AccessibilityErrorKind::failed));
    else lines.push_back(TextSpan{start, end});
  }
  co_return lines;
}

asio::awaitable<TreeResult<Rect>> QtAccessibleTree::extents(const std::string& path) {
  auto* interface = interfaceAt(path);
  if (!interface) co_return unexpectedCase(AccessibilityErrorKind::gone);
  co_return devicePixels(interface, interface->rect());
}

asio::awaitable<std::vector<TreeResult<Rect>>> QtAccessibleTree::characterExtents(
    const std::string& path, const std::vector<std::int64_t>& offsets) {
  std::vector<TreeResult<Rect>> rects;
  for (const auto offset : offsets) {
    auto text = textOf(path);
    // In the other branch interfaceAt finds the object again: textOf has just resolved the same
    // path, and nothing suspends in between.
    if (!text) rects.push_back(std::unexpected(text.error()));
    else rects.push_back(devicePixels(interfaceAt(path), (*text)->characterRect(static_cast<int>(offset))));
  }
  co_return rects;
}

asio::awaitable<TreeResult<void>> QtAccessibleTree::select(const std::string& path, TextSpan span) {
  auto text = textOf(path);
  if (!text) co_return std::unexpected(text.error());
  const auto start = static_cast<int>(span.start);
  const auto end = static_cast<int>(span.end);
  // An empty span such as 4 to 4 means a caret, so any first selection is removed before the
  // cursor is placed. A span such as 4 to 9 reshapes the first selection if there is one, and
  // otherwise adds one.
  if (start == end) {
    if ((*text)->selectionCount() > 0) (*text)->removeSelection(0);
    (*text)->setCursorPosition(start);
  } else if ((*text)->selectionCount() > 0) {
    (*text)->setSelection(0, start, end);
  } else {
    (*text)->addSelection(start, end);
  }
  // Success means that the calls were made; the resulting selection is not read back.
  co_return TreeResult<void>{};
}

// The end of the span is exclusive: in "abcd", replacing 1 to 3 with "X" gives "aXd". Equal ends
// insert without removing anything.
asio::awaitable<TreeResult<void>> QtAccessibleTree::replace(const std::string& path, TextSpan span,
                                                            const std::u16string& text) {
  auto editable = editableOf(path);
  if (!editable) co_return std::unexpected(editable.error());
  (*editable)->replaceText(static_cast<int>(span.start), static_cast<int>(span.end), QString::fromStdU16String(text));
  co_return TreeResult<void>{};
}

// Needs the text part as well as the editable one, since only the former knows how long the
// present content is. If both lookups fail, the error of the editable part is the one returned.
asio::awaitable<TreeResult<void>> QtAccessibleTree::setText(const std::string& path, const std::u16string& text) {
  auto editable = editableOf(path);
  auto reader = textOf(path);
  if (!editable) co_return std::unexpected(editable.error());
  if (!reader) co_return std::unexpected(reader.error());
  (*editable)->replaceText(0, (*reader)->characterCount(), QString::fromStdU16String(text));
  co_return TreeResult<void>{};
}

}  // namespace quellmar::platform
