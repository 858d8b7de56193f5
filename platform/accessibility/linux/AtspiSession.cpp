/*
 * Answers questions put in AX attribute names from AT-SPI objects, each application through its
 * own AtspiTree and this process through its own tree. Text questions go through `offsets`, which
 * keeps the text last read with its mapping between UTF-16 indices and the toolkit's offsets;
 * `linesOf` keeps the lines found in it. Reading AXValue reads the text anew, and the ranges,
 * lines and bounds asked for afterwards go by that reading until a write drops it. The entry
 * points hold the call budget while they run, and the time for each call is worked out when it is
 * made.
 */
#include "platform/accessibility/linux/AtspiSession.h"

#include "platform/accessibility/linux/AtspiFocusSearch.h"
#include "platform/accessibility/linux/AtspiObjects.h"
#include "platform/accessibility/linux/DBusCall.h"
#include "platform/process/linux/ProcessLineage.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace quellmar::platform {

namespace {

using atspi::Role;

// Stands in a text where an object is embedded; `parts` cuts the text at each one.
constexpr char16_t objectReplacement = u'\uFFFC';
// Lines a bounds rectangle is traced over; beyond them only the range's
// last character widens it.
constexpr std::size_t boundsLines = 40;

struct RoleName {
  Role role;
  std::u16string_view name;
};

// Role::text and Role::frame are absent because `roleName` settles them before it searches here; a
// role in neither place, such as Role::table, becomes AXUnknown. The array's size must match its
// entries: a larger one would add rows that give Role::invalid an empty name.
constexpr std::array<RoleName, 19> roleNames{{
    {Role::entry, u"AXTextField"},
    {Role::passwordText, u"AXTextField"},
    {Role::terminal, u"AXTerminal"},
    {Role::staticText, u"AXStaticText"},
    {Role::label, u"AXStaticText"},
    {Role::image, u"AXImage"},
    {Role::paragraph, u"AXGroup"},
    {Role::section, u"AXGroup"},
    {Role::panel, u"AXGroup"},
    {Role::filler, u"AXGroup"},
    {Role::form, u"AXGroup"},
    {Role::blockQuote, u"AXGroup"},
    {Role::article, u"AXGroup"},
    {Role::heading, u"AXGroup"},
    {Role::grouping, u"AXGroup"},
    {Role::listItem, u"AXGroup"},
    {Role::list, u"AXList"},
    {Role::tableRow, u"AXRow"},
    {Role::tableCell, u"AXCell"},
}};

// A text object is the one role that needs its states as well: the multiLine state tells an area
// from a field.
std::u16string roleName(const ObjectInfo& info) {
  if (info.role == Role::text) return info.states.has(atspi::State::multiLine) ? u"AXTextArea" : u"AXTextField";
  if (info.role == Role::frame) return u"AXWindow";
  const auto* found = std::ranges::find(roleNames, info.role, &RoleName::role);
  return std::u16string(found != roleNames.end() ? found->name : u"AXUnknown");
}

bool isLineBreak(char16_t unit) { return unit == 0x000A || unit == 0x000D || unit == 0x2028 || unit == 0x2029; }

// A line feed can occur neither in a bus name nor in an object path, so two elements never share a
// key by accident. The run is left out on purpose: a run finds the cached text of the object it
// was cut from.
std::string keyOf(const AccessibleElement& element) { return element.application + '\n' + element.path; }

// The smallest rectangle around both. For (10, 20) sized 30 by 10 and (0, 30) sized 20 by 10, the
// edges are 0 and 40 across, 20 and 40 down, which gives (0, 20) sized 40 by 20.
Rect unite(const std::optional<Rect>& so, const Rect& rect) {
  if (!so) return rect;
  const double minX = std::min(so->minX(), rect.minX());
  const double minY = std::min(so->minY(), rect.minY());
  const double maxX = std::max(so->maxX(), rect.maxX());
  const double maxY = std::max(so->maxY(), rect.maxY());
  return Rect{{minX, minY}, {maxX - minX, maxY - minY}};
}

AttributeResult missing(AccessibilityErrorKind kind) { return unexpectedCase(kind); }

// The line asked before that holds `offset`, among lines by their start.
std::optional<TextSpan> knownLine(const std::map<std::int64_t, TextSpan>& lines, std::int64_t offset) {
  const auto after = lines.upper_bound(offset);
  if (after == lines.begin()) return std::nullopt;
  const auto& line = std::prev(after)->second;
  if (line.end > offset) return line;
  return std::nullopt;
}

}  // namespace

AtspiSession::AtspiSession(AccessibilityBusLink& link, const AtspiFocusEvents& events,
                           std::chrono::milliseconds timeout, std::shared_ptr<CallBudget> budget, pid_t ownProcess,
                           WindowSpaceSource windowSpace)
    : link_(link),
      events_(events),
      timeout_(timeout),
      budget_(std::move(budget)),
      ownProcess_(ownProcess),
      windowSpace_(std::move(windowSpace)) {}

AtspiSession::~AtspiSession() = default;

// Worked out anew at each call, so that a budget can shorten later calls of the same operation. It
// can come to zero, which callers have to check where a zero timeout would mean something else.
std::chrono::milliseconds AtspiSession::callTimeout() const { return budget_ ? budget_->bound(timeout_) : timeout_; }

// The connection is kept once there is one. A failed attempt leaves `bus_` empty, so the next
// question tries again; with no time left, no attempt is made.
asio::awaitable<std::optional<QDBusConnection>> AtspiSession::bus() {
  if (!bus_ && callTimeout() > std::chrono::milliseconds::zero()) bus_ = co_await link_.connection(callTimeout());
  co_return bus_;
}

// Makes an application's tree at its first use and keeps it for the session. The timeout is handed
// over as a function, so the tree asks for the time left at each call; that function uses `this`,
// so a tree must not outlive its session.
AtspiTree& AtspiSession::atspiTree(const QDBusConnection& bus, const std::string& application) {
  auto found = trees_.find(application);
  if (found == trees_.end())
    found = trees_
                .emplace(application, std::make_unique<AtspiTree>(
                                          bus, QString::fromStdString(application), [this] { return callTimeout(); },
                                          windowSpace_,
                                          [budget = budget_] {
                                            // The budget is captured by its shared pointer, not
                                            // through the session, and may be null when the
                                            // session was made without one.
                                            if (budget) budget->noteUnanswered();
                                          }))
                .first;
  return *found->second;
}

// An empty application name means this process, whose tree needs no bus. Null means there is no
// connection; callers report that as a failure of their own. The session owns the tree returned.
asio::awaitable<AccessibleTree*> AtspiSession::tree(const std::string& application) {
  if (application.empty()) co_return &ownTree_;
  auto connection = co_await bus();
  if (!connection) co_return nullptr;
  co_return &atspiTree(*connection, application);
}

// Gives one entry per name, in the order of `names`. All questions are sent before the first reply
// is awaited, so many names cost about one round trip instead of one each.
asio::awaitable<std::vector<std::optional<pid_t>>> AtspiSession::processesOf(const QDBusConnection& bus,
                                                                             const std::vector<std::string>& names) {
  // The bus daemon answers these itself, so they cost no application time.
  std::vector<std::optional<QDBusPendingCall>> asked;
  for (const auto& name : names) {
    if (processes_.contains(name)) {
      // An empty entry keeps `asked` in step with `names` and marks a name whose answer is already
      // in `processes_`.
      asked.emplace_back();
      continue;
    }
    auto ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                              QStringLiteral("org.freedesktop.DBus"),
                                              QStringLiteral("GetConnectionUnixProcessID"));
    ask << QString::fromStdString(name);
    // At least a millisecond: none at all would wait the bus's own 25 s.
    asked.emplace_back(bus.asyncCall(ask, static_cast<int>(std::max<std::int64_t>(callTimeout().count(), 1))));
  }
  std::vector<std::optional<pid_t>> processes;
  for (std::size_t index = 0; index < names.size(); ++index) {
    if (asked[index]) {
      const auto owner = co_await dbusReply(*asked[index]);
      std::optional<pid_t> process;
      // The signature is compared before the argument is read, because an error reply need not
      // carry a number.
      if (owner.type() == QDBusMessage::ReplyMessage && owner.signature() == QLatin1String("u"))
        process = static_cast<pid_t>(owner.arguments().first().toUInt());
      // A failure is stored as well, as an empty process, so this session does not ask about that
      // name again.
      processes_.insert_or_assign(names[index], process);
    }
    processes.push_back(processes_.find(names[index])->second);
  }
  co_return processes;
}

// Matches the registry's applications to processes: first those of `processID` itself, newest
// first, then those of its descendants. If the registry lists A and B for the process and C for
// its child, the result is B, A, C. `shown` and `wake` take the front one as the application to
// ask, so the order matters.
asio::awaitable<std::optional<std::vector<std::string>>> AtspiSession::applicationsOf(pid_t processID) {
  auto connection = co_await bus();
  if (!connection || callTimeout() <= std::chrono::milliseconds::zero()) co_return std::nullopt;
  auto list = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"),
                                             QStringLiteral("/org/a11y/atspi/accessible/root"),
                                             QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetChildren"));
  const auto answer = co_await dbusCall(*connection, std::move(list), callTimeout());
  // Only silence is charged to the budget. Another error, such as the registry having no such
  // service, came back as an answer.
  if (answer.type() == QDBusMessage::ErrorMessage && budget_ &&
      (QDBusError(answer).type() == QDBusError::NoReply || QDBusError(answer).type() == QDBusError::Timeout))
    budget_->noteUnanswered();
  if (answer.type() != QDBusMessage::ReplyMessage || answer.signature() != QLatin1String("a(so)")) co_return std::nullopt;

  std::vector<std::string> names;
  for (auto& application : atspiObjectsOf(answer.arguments().first()).value_or(std::vector<AccessibleElement>{}))
    names.push_back(std::move(application.application));
  const auto processes = co_await processesOf(*connection, names);
  std::vector<std::string> own;
  std::vector<std::string> embedded;
  for (std::size_t index = 0; index < names.size(); ++index) {
    // A name whose process could not be found belongs to nobody here and is passed over.
    if (!processes[index]) continue;
    if (*processes[index] == processID) own.push_back(names[index]);
    else if (descendsFrom(*processes[index], processID)) embedded.push_back(names[index]);
  }
  // Descendants alone are not enough: without an entry for the process itself there is no
  // application to put at the front.
  if (own.empty()) co_return std::nullopt;
  // A process the registry lists twice (a Qt application that joined again,
  // its first connection left empty) is served by its newest, listed last.
  std::ranges::reverse(own);
  own.insert(own.end(), embedded.begin(), embedded.end());
  co_return own;
}

// Finds the focus in this process's own tree, or by an AtspiFocusSearch over the process's
// applications and those it embeds. The caller gets the same empty result whether nothing is
// focused, the application is unknown or the search failed.
asio::awaitable<std::optional<AccessibleElement>> AtspiSession::focusedElement(pid_t processID) {
  const CallBudget::Hold spending(budget_);
  if (processID == ownProcess_) {
    auto focused = co_await ownTree_.focused();
    if (!focused) co_return std::nullopt;
    co_return *focused;
  }
  auto applications = co_await applicationsOf(processID);
  if (!applications) co_return std::nullopt;
  auto connection = co_await bus();
  if (!connection) co_return std::nullopt;
  // The search asks this about applications it meets on its way. The function is a coroutine that
  // reaches `connection` by reference, which holds because this frame stays alive until `run` has
  // finished; the names come by value, so each call owns its list.
  const auto belong = [this, &connection, processID](std::vector<std::string> names) -> asio::awaitable<std::vector<bool>> {
    const auto processes = co_await processesOf(*connection, names);
    std::vector<bool> belonging;
    for (const auto& process : processes)
      belonging.push_back(process && (*process == processID || descendsFrom(*process, processID)));
    co_return belonging;
  };
  AtspiFocusSearch search([this, &connection](const std::string& name) -> AtspiTree& { return atspiTree(*connection, name); },
                          std::move(*applications), belong, events_, {});
  auto focused = co_await search.run();
  if (!focused) co_return std::nullopt;
  co_return *focused;
}

// Embedded processes count as the application's own, by the same test as in `applicationsOf`. A
// name whose process cannot be found belongs to no one.
asio::awaitable<bool> AtspiSession::belongsTo(const AccessibleElement& element, pid_t processID) {
  const CallBudget::Hold spending(budget_);
  if (element.application.empty()) co_return processID == ownProcess_;
  auto connection = co_await bus();
  if (!connection) co_return false;
  const std::vector<std::string> names{element.application};
  const auto process = (co_await processesOf(*connection, names)).front();
  co_return process && (*process == processID || descendsFrom(*process, processID));
}

// Tells how much of itself an application exposes, by looking two levels deep: its windows, then
// each window's children until one has some. Shown::windowsOnly therefore needs at least one
// window, and an answer from each that it is empty. Shown::nothing covers a process not found in
// the registry as well as a registry that gave no answer.
asio::awaitable<AccessibilitySession::Shown> AtspiSession::shown(pid_t processID) {
  const CallBudget::Hold spending(budget_);
  if (processID == ownProcess_) co_return Shown::everything;
  const auto applications = co_await applicationsOf(processID);
  if (!applications) co_return Shown::nothing;
  auto* objects = co_await tree(applications->front());
  if (!objects) co_return Shown::nothing;
  const auto windows = co_await objects->children("/org/a11y/atspi/accessible/root");
  const auto stopped = [](const AccessibilityError& error) {
    return error.kind() == AccessibilityErrorKind::notResponding || error.kind() == AccessibilityErrorKind::timedOut;
  };
  // Only silence counts as not answering. Other errors, like an application without windows, prove
  // nothing about hidden content, so they give Shown::everything.
  if (!windows) co_return stopped(windows.error()) ? Shown::notAnswering : Shown::everything;
  if (windows->empty()) co_return Shown::everything;
  for (const auto& window : *windows) {
    const auto inside = co_await objects->children(window.path);
    if (!inside) co_return stopped(inside.error()) ? Shown::notAnswering : Shown::everything;
    if (!inside->empty()) co_return Shown::everything;
  }
  co_return Shown::windowsOnly;
}

// True says that the application was found and its tree's `wake` was run, not that its content has
// appeared since; `shown` can tell that. This process needs no waking.
asio::awaitable<bool> AtspiSession::wake(pid_t processID) {
  const CallBudget::Hold spending(budget_);
  if (processID == ownProcess_) co_return true;
  const auto applications = co_await applicationsOf(processID);
  if (!applications) co_return false;
  auto* objects = co_await tree(applications->front());
  if (!objects) co_return false;
  co_await objects->wake();
  co_return true;
}

// The text of an element with its offset mapping, from the cache unless `fresh` is set. Without
// `fresh` the text may be older than what the application holds now; that is intended, since a
// caller's indices refer to the text it was given. The pointer leads into the cache, so it must
// not be used after `forgetText` for the same element.
asio::awaitable<TreeResult<const ToolkitOffsets*>> AtspiSession::offsets(const AccessibleElement& element,
                                                                          bool fresh) {
  const auto key = keyOf(element);
  if (!fresh) {
    if (auto known = texts_.find(key); known != texts_.end()) co_return &known->second;
  }
  auto* objects = co_await tree(element.application);
  if (!objects) co_return unexpectedCase(AccessibilityErrorKind::gone);
  auto read = co_await objects->text(element.path);
  if (!read) co_return std::unexpected(read.error());
  // A document in design mode ends its text with its last paragraph's line
  // break, which is none of the user's: a paste over it all ends so too.
  if (read->text.ends_with(u'\n') && read->count > 0) {
    // Asked only when the text ends in a line break, so other texts cost no further call. If the
    // answer fails, the break stays.
    const auto info = co_await objects->info(element.path);
    if (info && info->textSaysEditable) {
      // Text and count have to shrink together, as the mapping is built from both: "one", break,
      // "two", break with a count of 8 becomes seven units with a count of 7.
      read->text.pop_back();
      --read->count;
    }
  }
  ToolkitOffsets offsets(std::move(*read));
  // A text whose mapping cannot be established is refused before it reaches the cache, since later
  // questions would turn indices into wrong offsets.
  if (!offsets.isKnown()) co_return unexpectedCase(AccessibilityErrorKind::inconsistent);
  auto [stored, _] = texts_.insert_or_assign(key, std::move(offsets));
  co_return &stored->second;
}

// The lines are kept as offsets into the text, so they go with it. This has to follow each write
// sent to the application, or later questions would be answered from the text as it was before.
void AtspiSession::forgetText(const AccessibleElement& element) {
  texts_.erase(keyOf(element));
  lines_.erase(keyOf(element));
}

asio::awaitable<AttributeResult> AtspiSession::attribute(const AccessibleElement& element, std::string_view name) {
  const CallBudget::Hold spending(budget_);
  auto* objects = co_await tree(element.application);
  if (!objects) co_return missing(AccessibilityErrorKind::gone);
  // A run is a stretch of its object's text, not an object on the bus, so it has a role and a
  // value only, and the value is cut from the cached text.
  if (element.run) {
    if (name == "AXRole") co_return std::u16string(u"AXStaticText");
    if (name != "AXValue") co_return missing(AccessibilityErrorKind::noValue);
    auto text = co_await offsets(element, false);
    if (!text) co_return std::unexpected(text.error());
    const auto& whole = (*text)->text();
    // The run was cut when the children were read, and the text may have been read again since. A
    // run from 3 to 9 no longer fits a text of 7 units and counts as gone, where `substr` would
    // return less than was asked or throw.
    if (element.run->start < 0 || element.run->end < element.run->start ||
        element.run->end > static_cast<std::int64_t>(whole.size()))
      co_return missing(AccessibilityErrorKind::gone);
    co_return whole.substr(static_cast<std::size_t>(element.run->start),
                           static_cast<std::size_t>(element.run->end - element.run->start));
  }

  auto info = co_await objects->info(element.path);
  if (!info) co_return std::unexpected(info.error());
  if (name == "AXRole") co_return roleName(*info);
  if (name == "AXSubrole") {
    if (info->role == Role::passwordText) co_return std::u16string(u"AXSecureTextField");
    co_return missing(AccessibilityErrorKind::noValue);
  }
  if (name == "AXDescription") {
    // The name is passed on for images only; for other roles the caller learns that there is no
    // value.
    if (info->role != Role::image || info->name.empty()) co_return missing(AccessibilityErrorKind::noValue);
    co_return info->name;
  }
  if (name == "AXPosition" || name == "AXSize") {
    auto extents = co_await objects->extents(element.path);
    if (!extents) co_return std::unexpected(extents.error());
    if (name == "AXPosition") co_return extents->origin;
    co_return extents->size;
  }
  if (name == "AXChildren") co_return co_await parts(element, *info);

  const bool textual = name == "AXValue" || name == "AXSelectedTextRange" || name == "AXSelectedText";
  if (!textual) co_return missing(AccessibilityErrorKind::noValue);
  // A password's text is never asked for, whatever the caller checked.
  if (!info->hasText || info->role == Role::passwordText) co_return missing(AccessibilityErrorKind::noValue);
  if (name == "AXValue") {
    // The one text attribute that always asks the application. What it reads replaces the cached
    // text, and thereby sets what the indices of later questions mean.
    auto text = co_await offsets(element, true);
    if (!text) co_return std::unexpected(text.error());
    co_return (*text)->text();
  }
  auto range = co_await selectedRange(element);
  // The range is already the full answer for AXSelectedTextRange, and a failure is the answer for
  // both names.
  if (!range || name == "AXSelectedTextRange") co_return range;
  auto text = co_await offsets(element, false);
  if (!text) co_return std::unexpected(text.error());
  // On success `selectedRange` holds a TextRange and nothing else, so `std::get` cannot throw. Its
  // indices were converted with the cached text, which is why the text is not read afresh here.
  const auto selected = std::get<TextRange>(*range);
  co_return (*text)->text().substr(static_cast<std::size_t>(selected.location),
                                   static_cast<std::size_t>(selected.length));
}

// The selection in UTF-16 indices of the cached text. Without a selection the caret stands for it
// as an empty range: a caret at index 5 gives location 5 and length 0.
asio::awaitable<AttributeResult> AtspiSession::selectedRange(const AccessibleElement& element) {
  auto* objects = co_await tree(element.application);
  if (!objects) co_return missing(AccessibilityErrorKind::gone);
  auto text = co_await offsets(element, false);
  if (!text) co_return std::unexpected(text.error());
  auto selection = co_await objects->selection(element.path);
  if (!selection) co_return std::unexpected(selection.error());
  TextSpan span;
  if (*selection) {
    span = **selection;
  } else {
    auto caret = co_await objects->caret(element.path);
    if (!caret) co_return std::unexpected(caret.error());
    span = {*caret, *caret};
  }
  const auto start = (*text)->fromToolkit(span.start);
  const auto end = (*text)->fromToolkit(span.end);
  // An offset the cached text has no place for, for instance because the text grew since it was
  // read, is a failure and not clamped to the end.
  if (!start || !end) co_return missing(AccessibilityErrorKind::failed);
  co_return TextRange{*start, *end - *start};
}

// The children of an element. Objects without text, and password fields, give their plain
// children; a password's text would otherwise be read here to find its runs.
asio::awaitable<AttributeResult> AtspiSession::parts(const AccessibleElement& element, const ObjectInfo& info) {
  auto* objects = co_await tree(element.application);
  if (!objects) co_return missing(AccessibilityErrorKind::gone);
  if (!info.hasText || info.role == Role::passwordText) {
    auto children = co_await objects->children(element.path);
    if (!children) co_return std::unexpected(children.error());
    co_return std::move(*children);
  }
  // A rich text's children are its runs of text and the objects embedded
  // between them (images, paragraphs), in text order.
  auto text = co_await offsets(element, false);
  if (!text) co_return std::unexpected(text.error());
  const auto& whole = (*text)->text();
  const auto embedded = std::ranges::count(whole, objectReplacement);
  std::vector<AccessibleElement> embeddedObjects;
  if (embedded > 0) {
    auto children = co_await objects->embedded(element.path);
    if (!children) co_return std::unexpected(children.error());
    // Objects are matched to their places by order alone, so with a differing number each one
    // after the gap would land in the wrong place.
    if (static_cast<std::ptrdiff_t>(children->size()) != embedded) co_return missing(AccessibilityErrorKind::failed);
    embeddedObjects = std::move(*children);
  }
  std::vector<AccessibleElement> parts;
  std::size_t next = 0;
  std::size_t runStart = 0;
  // The loop goes one past the end so that the last run is closed too. For "ab", an object, "cd",
  // it adds the run 0 to 2 at index 2, then the object, and at index 5 the run 3 to 5.
  // Neighbouring objects have no empty run between them.
  for (std::size_t index = 0; index <= whole.size(); ++index) {
    if (index < whole.size() && whole[index] != objectReplacement) continue;
    if (index > runStart)
      parts.push_back({element.application, element.path,
                       TextRun{static_cast<std::int64_t>(runStart), static_cast<std::int64_t>(index)}});
    if (index < whole.size()) parts.push_back(embeddedObjects[next++]);
    runStart = index + 1;
  }
  co_return parts;
}

// The lines that `span` touches, in toolkit offsets and text order. `most` bounds the walk, not
// the result: a round starts while no more than `most` lines were found and adds one for each open
// paragraph, so callers must be ready for more. Paragraphs beyond the limit are left out.
asio::awaitable<TreeResult<std::vector<TextSpan>>> AtspiSession::linesOf(const AccessibleElement& element,
                                                                         TextSpan span, std::size_t most) {
  auto text = co_await offsets(element, false);
  if (!text) co_return std::unexpected(text.error());
  auto* objects = co_await tree(element.application);
  if (!objects) co_return unexpectedCase(AccessibilityErrorKind::gone);
  auto& known = lines_[keyOf(element)];
  const auto& whole = (*text)->text();
  const auto from = (*text)->fromToolkit(span.start);
  const auto to = (*text)->fromToolkit(span.end);
  if (!from || !to) co_return unexpectedCase(AccessibilityErrorKind::failed);

  // AT-SPI has no line numbers: a paragraph's lines are walked one after
  // the other, from where the span enters it, every paragraph the span
  // holds some of at once (no more of them than lines are wanted), so a
  // round asks one line of each and the walk costs as many rounds as the
  // paragraph with the most lines has.
  struct Paragraph {
    std::int64_t next;
    std::int64_t end;
  };
  std::vector<Paragraph> open;
  std::size_t start = 0;
  // Finds the start of the paragraph the span begins in. For "ab", break, "cd" and index 4, the
  // search backwards from 3 meets the break at 2, so the paragraph starts at 3. Index 0 is set
  // apart because one less would wrap round and search the whole text.
  if (const auto before = *from > 0 ? whole.rfind(u'\n', static_cast<std::size_t>(*from - 1)) : std::u16string::npos;
      before != std::u16string::npos)
    start = before + 1;
  // An empty span is treated as one unit long, so that it still opens the paragraph around it.
  while (start < whole.size() && static_cast<std::int64_t>(start) < std::max(*to, *from + 1) && open.size() <= most) {
    auto stop = whole.find(u'\n', start);
    stop = stop == std::u16string::npos ? whole.size() : stop + 1;
    // The first paragraph is entered where the span begins, the others at their start. In "ab",
    // break, "cd", a span from 1 to 5 opens 1 to 3, which includes the break, and 3 to 5.
    const auto enter = std::max<std::int64_t>(static_cast<std::int64_t>(start), *from);
    if (enter < static_cast<std::int64_t>(stop))
      open.push_back({*(*text)->toToolkit(enter), *(*text)->toToolkit(static_cast<std::int64_t>(stop))});
    start = stop;
  }
  const auto lineAt = [&known](std::int64_t offset) { return knownLine(known, offset); };
  std::vector<TextSpan> found;
  while (!open.empty() && found.size() <= most) {
    // Only offsets that no cached line holds are asked about; when all are known, the round makes
    // no call.
    std::vector<std::int64_t> asked;
    for (const auto& paragraph : open)
      if (!lineAt(paragraph.next)) asked.push_back(paragraph.next);
    std::vector<TreeResult<TextSpan>> answers;
    if (!asked.empty()) {
      auto answered = co_await objects->lines(element.path, asked);
      answers = std::move(answered);
    }
    for (std::size_t index = 0; index < answers.size(); ++index) {
      const auto& line = answers[index];
      // An application that does not answer ends the whole walk, as each further round would wait
      // for it again. Other errors affect one paragraph only and are dealt with below.
      if (!line && isUnanswered(line.error())) co_return std::unexpected(line.error());
      // A line that does not hold the offset asked, or leaves its
      // paragraph, stands for the rest of that paragraph: its lines are
      // not to be told apart.
      const auto& paragraph = *std::ranges::find(open, asked[index], &Paragraph::next);
      // For a paragraph with 10 next and its end at 40, an answer of 10 to 25 fits and the next
      // round asks at 25. An answer of 0 to 10 does not hold 10, so 10 to 40 is taken as one line
      // and the paragraph is done.
      const bool fits = line && line->start <= paragraph.next && line->end > paragraph.next &&
                        line->end <= paragraph.end;
      const auto walked = fits ? *line : TextSpan{paragraph.next, paragraph.end};
      known[walked.start] = walked;
    }
    std::vector<Paragraph> still;
    for (const auto& paragraph : open) {
      // Reading through the cache treats lines just asked and lines from earlier questions alike.
      const auto line = *lineAt(paragraph.next);
      found.push_back(line);
      // A paragraph stays open while lines of the span remain in it. With the span ending at 30
      // and the paragraph at 40, a line ending at 20 leads on to 20, and one ending at 32 closes
      // it. A line ends past the offset it holds, so each round moves forward.
      if (line.end < paragraph.end && line.end < span.end) still.push_back({line.end, paragraph.end});
    }
    open = std::move(still);
  }
  // The rounds gather the first line of each paragraph, then the second of each, so two paragraphs
  // of two lines arrive as A1, B1, A2, B2.
  std::ranges::sort(found, {}, &TextSpan::start);
  co_return found;
}

asio::awaitable<AttributeResult> AtspiSession::lineForIndex(const AccessibleElement& element, std::int64_t index) {
  auto text = co_await offsets(element, false);
  if (!text) co_return std::unexpected(text.error());
  const auto offset = (*text)->toToolkit(index);
  const auto end = (*text)->toToolkit(static_cast<std::int64_t>((*text)->text().size()));
  if (!offset || !end) co_return missing(AccessibilityErrorKind::failed);
  // Unless known, the lines after it are walked along: tracing asks for
  // them next.
  const bool known = knownLine(lines_[keyOf(element)], *offset).has_value();
  auto lines = co_await linesOf(element, {*offset, known ? *offset + 1 : std::max(*end, *offset + 1)},
                                known ? 1 : boundsLines);
  if (!lines) co_return std::unexpected(lines.error());
  // The lines are sorted, so the first one that ends past the offset is the one to take. If there
  // is none, the index serves as the start of its own line.
  const auto holding = std::ranges::find_if(*lines, [&](const TextSpan& line) { return line.end > *offset; });
  if (holding == lines->end()) co_return std::int64_t{index};
  // The start is never put after the index asked about, even if the line found begins later.
  const auto start = (*text)->fromToolkit(std::min(holding->start, *offset));
  if (!start) co_return missing(AccessibilityErrorKind::failed);
  co_return *start;
}

// Expects a number from `lineForIndex`, that is, a line's start. For an index inside a line, the
// range runs from there to the line's end: 5 in a line from 0 to 12 gives location 5 and length 7.
asio::awaitable<AttributeResult> AtspiSession::rangeForLine(const AccessibleElement& element, std::int64_t line) {
  auto text = co_await offsets(element, false);
  if (!text) co_return std::unexpected(text.error());
  const auto offset = (*text)->toToolkit(line);
  if (!offset) co_return missing(AccessibilityErrorKind::failed);
  auto lines = co_await linesOf(element, {*offset, *offset + 1}, 1);
  if (!lines) co_return std::unexpected(lines.error());
  if (lines->empty() || lines->front().start > *offset) co_return missing(AccessibilityErrorKind::failed);
  const auto start = (*text)->fromToolkit(std::max(lines->front().start, *offset));
  const auto end = (*text)->fromToolkit(lines->front().end);
  if (!start || !end) co_return missing(AccessibilityErrorKind::failed);
  co_return TextRange{*start, *end - *start};
}

// The rectangle around a range, built from the extents of a few characters per line and not of
// each character, which keeps the cost of a long range down.
asio::awaitable<AttributeResult> AtspiSession::boundsForRange(const AccessibleElement& element, TextRange range) {
  auto* objects = co_await tree(element.application);
  if (!objects) co_return missing(AccessibilityErrorKind::gone);
  auto text = co_await offsets(element, false);
  if (!text) co_return std::unexpected(text.error());
  const auto start = (*text)->toToolkit(range.location);
  const auto end = (*text)->toToolkit(range.end());
  if (range.length < 0 || !start || !end) co_return missing(AccessibilityErrorKind::failed);
  // An empty range has no characters to surround, so it gets the left edge and height of the
  // character at the caret, with no width.
  if (*start == *end) {
    const std::vector<std::int64_t> at{*start};
    auto caret = co_await objects->characterExtents(element.path, at);
    if (!caret.front()) co_return std::unexpected(caret.front().error());
    co_return Rect{caret.front()->origin, {0, caret.front()->size.height}};
  }
  const auto lines = co_await linesOf(element, {*start, *end}, boundsLines);
  if (!lines) co_return std::unexpected(lines.error());

  // Each line's first and last character span it (line breaks at a line's
  // end have no useful extents), over the first lines; the range's last
  // character stands for the rest.
  const auto& whole = (*text)->text();
  // The offset of the last character between `from` and `to` that is not a line break, or `from`
  // if there are only breaks. For "abc" and a break, from 0 to 4, the end moves back to 3 and the
  // result is 2, the "c".
  auto lastVisible = [&](std::int64_t from, std::int64_t to) {
    auto last = (*text)->fromToolkit(to).value_or(0);
    const auto first = (*text)->fromToolkit(from).value_or(last);
    while (last > first && isLineBreak(whole[static_cast<std::size_t>(last - 1)])) --last;
    return last > first ? (*text)->toToolkit(last).value_or(to) - 1 : from;
  };
  std::vector<std::int64_t> corners;
  for (const auto& line : *lines) {
    if (line.end <= *start || line.start >= *end) continue;
    // Two corners are added per line, so this is reached after `boundsLines` lines; one more
    // corner, the range's last visible character, then stands for all that follow.
    if (corners.size() >= 2 * boundsLines) {
      corners.push_back(lastVisible(std::max(line.start, *start), *end));
      break;
    }
    // The line is clipped to the range at both ends, so a range that starts or stops inside a line
    // does not take in the rest of it. For "one", break, "two" as a whole, the corners are 0, 2, 4
    // and 6.
    const auto from = std::max(line.start, *start);
    corners.push_back(from);
    corners.push_back(lastVisible(from, std::min(line.end, *end)));
  }
  // Without lines to go by, the range's own first and last character have to do.
  if (corners.empty()) corners = {*start, lastVisible(*start, *end)};
  std::optional<Rect> united;
  const auto rects = co_await objects->characterExtents(element.path, corners);
  // Characters without extents are passed over, and the rectangle fails only when none had any.
  for (const auto& extents : rects)
    if (extents) united = unite(united, *extents);
  if (!united) co_return missing(AccessibilityErrorKind::failed);
  co_return *united;
}

// Needs a text object that is neither a run nor a password field. The parameter's type matters as
// much as the name: a range for the bounds, a number for the two line questions.
asio::awaitable<AttributeResult> AtspiSession::parameterizedAttribute(const AccessibleElement& element,
                                                                      std::string_view name,
                                                                      AttributeValue parameter) {
  const CallBudget::Hold spending(budget_);
  if (element.run) co_return missing(AccessibilityErrorKind::noValue);
  auto* objects = co_await tree(element.application);
  if (!objects) co_return missing(AccessibilityErrorKind::gone);
  auto info = co_await objects->info(element.path);
  if (!info) co_return std::unexpected(info.error());
  if (!info->hasText || info->role == Role::passwordText) co_return missing(AccessibilityErrorKind::noValue);
  if (name == "AXBoundsForRange") {
    const auto* range = std::get_if<TextRange>(&parameter);
    if (!range) co_return missing(AccessibilityErrorKind::failed);
    co_return co_await boundsForRange(element, *range);
  }
  const auto* number = std::get_if<std::int64_t>(&parameter);
  if (name == "AXLineForIndex" && number) co_return co_await lineForIndex(element, *number);
  if (name == "AXRangeForLine" && number) co_return co_await rangeForLine(element, *number);
  // A number with a name not known here means the attribute does not exist; any other parameter
  // means the question was put wrongly.
  co_return missing(number ? AccessibilityErrorKind::noValue : AccessibilityErrorKind::failed);
}

// The object must be editable for all three names. Moving the selection then takes only a text,
// while changing the content also needs the interface for editing it.
asio::awaitable<bool> AtspiSession::isSettable(const AccessibleElement& element, std::string_view name) {
  const CallBudget::Hold spending(budget_);
  if (element.run) co_return false;
  auto* objects = co_await tree(element.application);
  if (!objects) co_return false;
  auto info = co_await objects->info(element.path);
  if (!info || !info->isEditable()) co_return false;
  if (name == "AXSelectedTextRange") co_return info->hasText;
  if (name == "AXValue" || name == "AXSelectedText") co_return info->hasEditableText;
  co_return false;
}

asio::awaitable<bool> AtspiSession::setAttribute(const AccessibleElement& element, std::string_view name,
                                                 AttributeValue value) {
  const CallBudget::Hold spending(budget_);
  if (element.run) co_return false;
  auto* objects = co_await tree(element.application);
  if (!objects) co_return false;
  const auto* text = std::get_if<std::u16string>(&value);
  const auto* range = std::get_if<TextRange>(&value);
  // Starts out as failed, so an unknown name or a value of the wrong type ends as false without a
  // call to change anything.
  TreeResult<void> done = unexpectedCase(AccessibilityErrorKind::failed);
  if (name == "AXValue" && text) {
    done = co_await objects->setText(element.path, *text);
  } else if (name == "AXSelectedTextRange" && range) {
    // The text is read anew so that the range is turned into offsets of what the application holds
    // now.
    auto current = co_await offsets(element, true);
    if (!current) co_return false;
    const auto start = (*current)->toToolkit(range->location);
    const auto end = (*current)->toToolkit(range->end());
    if (range->length < 0 || !start || !end) co_return false;
    done = co_await objects->select(element.path, {*start, *end});
  }
  // Dropped even when the call failed, because a call that ran out of time may still have taken
  // effect. The early returns above need no such step, as nothing was sent by then.
  forgetText(element);
  co_return done.has_value();
}

// Replaces the units of `range` by `replacement`: location 3 and length 2 become the offsets of
// indices 3 and 5, the end exclusive. The range is checked in full before anything is changed.
asio::awaitable<CallResult> AtspiSession::replaceText(const AccessibleElement& element, TextRange range,
                                                      const std::u16string& replacement) {
  const CallBudget::Hold spending(budget_);
  if (element.run) co_return unexpectedCase(AccessibilityErrorKind::notSupported);
  auto* objects = co_await tree(element.application);
  if (!objects) co_return unexpectedCase(AccessibilityErrorKind::gone);
  // The offsets of the text read last: the one the caller checked the range against.
  auto current = co_await offsets(element, false);
  if (!current) co_return std::unexpected(current.error());
  const auto start = (*current)->toToolkit(range.location);
  const auto end = (*current)->toToolkit(range.end());
  if (range.length < 0 || !start || !end) co_return unexpectedCase(AccessibilityErrorKind::failed);
  auto done = co_await objects->replace(element.path, {*start, *end}, replacement);
  // As in `setAttribute`, the cache goes whatever the outcome, so the next question reads what the
  // application really holds.
  forgetText(element);
  co_return done;
}

}  // namespace quellmar::platform
