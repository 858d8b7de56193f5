#include "desktop/TextTarget.h"

#include "platform/bundle/BuildInfo.h"
#include "platform/concurrency/MainThread.h"
#include "platform/log/Logger.h"
#include "platform/text/Trim.h"
#include "platform/text/Utf.h"
#include "platform/workspace/ApplicationDirectory.h"

#include <algorithm>

// g++ 12 takes asio's frame allocator (aligned_alloc, then its own
// operator delete) for a mismatch in coroutines with many suspensions.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace quellmar::desktop {

namespace {

using Kind = TextTargetErrorKind;
using Missing = TextTargetError::Missing;

std::unexpected<TextTargetError> failure(Kind kind) { return std::unexpected(TextTargetError(kind)); }

// What a value that could not be read lacks.
Missing missingFor(const platform::AccessibilityError& error) {
  switch (error.kind()) {
    case platform::AccessibilityErrorKind::timedOut:
    case platform::AccessibilityErrorKind::notResponding: return Missing::answer;
    case platform::AccessibilityErrorKind::inconsistent: return Missing::matchingLength;
    default: return Missing::text;
  }
}

// Whether the element may be a password field. A subrole that cannot be read
// (as opposed to one the element does not have) might be that of one.
asio::awaitable<bool> mayBeSecure(AccessibilitySession& session, const AccessibleElement& element) {
  auto subrole = co_await session.attribute(element, "AXSubrole");
  if (!subrole) co_return subrole.error().kind() != platform::AccessibilityErrorKind::noValue;
  const auto* name = std::get_if<std::u16string>(&*subrole);
  co_return !name || *name == u"AXSecureTextField";
}

// Whether the element's selection or value can be set.
asio::awaitable<bool> isEditable(AccessibilitySession& session, const AccessibleElement& element) {
  const bool rangeSettable = co_await session.isSettable(element, "AXSelectedTextRange");
  if (rangeSettable) co_return true;
  co_return co_await session.isSettable(element, "AXValue");
}

// The focused element of an application that showed its windows only, once
// woken. It comes a moment after the wake, if at all, and a browser's page
// shows its focus before the field that has it: the wait goes on until an
// editable element is focused, or the limit, which takes what is focused.
asio::awaitable<std::optional<AccessibleElement>> focusOnceWoken(FieldAccess& access, AccessibilitySession& session,
                                                                 pid_t processID) {
  co_await session.wake(processID);
  const auto deadline = access.clock.now() + TextTarget::wakeLimit;
  while (true) {
    co_await access.clock.sleepFor(TextTarget::wakeStep);
    auto focused = co_await session.focusedElement(processID);
    if (focused) {
      const bool editable = co_await isEditable(session, *focused);
      if (editable) co_return focused;
    }
    if (access.clock.now() >= deadline) co_return focused;
  }
}

// Asks `filledIn` again, for a moment, while it answers false: a browser may
// fill in a field for assistive programs (Firefox: its text, its bounds)
// only once one asks about it.
template <class FilledIn>
asio::awaitable<void> untilFilledIn(FieldAccess& access, FilledIn filledIn) {
  const auto deadline = access.clock.now() + TextTarget::fillLimit;
  while (!(co_await filledIn()) && access.clock.now() < deadline) co_await access.clock.sleepFor(TextTarget::wakeStep);
}

// The installed application's name, empty when it is not known.
std::string nameOf(const std::optional<std::string>& bundleID) {
  if (!bundleID) return {};
  const auto installed = platform::systemApplicationDirectory().application(*bundleID);
  return installed ? text::toUtf8(installed->displayName) : std::string();
}

}  // namespace

std::optional<TextRange> TextTarget::fittingSelection(TextRange selection, std::int64_t length) {
  if (selection.location >= 0 && selection.length >= 0 && selection.location <= length - selection.length)
    return selection;
  platform::Logger::app().info("Ignored a selection that does not fit the field");
  return std::nullopt;
}

asio::awaitable<std::expected<TextTarget, TextTargetError>> TextTarget::resolve(FieldAccess& access,
                                                                                const std::set<std::string>& denied,
                                                                                const std::set<std::string>& allowed) {
  platform::assertMainThread();
  const auto& log = platform::Logger::app();
  const bool trusted = co_await access.accessibility.isProcessTrusted();
  if (!trusted) co_return failure(Kind::notTrusted);

  const auto front = access.workspace.frontmostApplication();
  if (!front) co_return failure(Kind::noFocusedElement);
  if (front->processID != access.ownProcess) {
    if (front->bundleID) {
      if (denied.contains(*front->bundleID)) co_return std::unexpected(TextTargetError::appDenied(*front->bundleID));
      if (!allowed.empty() && !allowed.contains(*front->bundleID))
        co_return std::unexpected(TextTargetError::appNotListed(*front->bundleID));
    } else if (!allowed.empty()) {
      co_return std::unexpected(TextTargetError::appNotListed("unknown"));
    }
  }

  // What the application in front lacks is told by name, except in our own windows.
  const bool ours = front->processID == access.ownProcess;
  const auto missingIn = [&](Kind kind, Missing missing) {
    return TextTargetError::missingIn(kind, ours ? std::string() : nameOf(front->bundleID),
                                      ours ? Missing::nothing : missing);
  };

  auto session = access.session();
  auto focused = co_await session->focusedElement(front->processID);
  if (!focused) {
    auto shown = co_await session->shown(front->processID);
    if (shown == AccessibilitySession::Shown::windowsOnly) {
      log.info("Asked {} to show what is inside its windows", front->bundleID.value_or("unknown"));
      focused = co_await focusOnceWoken(access, *session, front->processID);
      if (!focused) shown = co_await session->shown(front->processID);
    }
    if (!focused) {
      using Shown = AccessibilitySession::Shown;
      if (shown == Shown::everything || shown == Shown::notAnswering)
        co_return std::unexpected(missingIn(Kind::noFocusedElement,
                                            shown == Shown::notAnswering ? Missing::answer : Missing::text));
      co_return std::unexpected(TextTargetError::notShown(
          shown == Shown::nothing ? Kind::notShown : Kind::contentsNotShown, front->bundleID.value_or("unknown"),
          nameOf(front->bundleID)));
    }
  }
  const AccessibleElement element = *focused;
  // Only the front application's own objects are read, or those of a process it embeds.
  if (!co_await session->belongsTo(element, front->processID))
    co_return std::unexpected(missingIn(Kind::noFocusedElement, Missing::text));

  const bool secure = co_await mayBeSecure(*session, element);
  if (secure) co_return failure(Kind::secureField);

  std::optional<std::u16string> value;
  Missing unread = Missing::text;
  co_await untilFilledIn(access, [&]() -> asio::awaitable<bool> {
    const auto read = co_await session->attribute(element, "AXValue");
    const auto* text = read ? std::get_if<std::u16string>(&*read) : nullptr;
    value = text ? std::optional(*text) : std::nullopt;
    if (!read) unread = missingFor(read.error());
    co_return !value || !value->empty();
  });
  if (!value) co_return std::unexpected(missingIn(Kind::unreadable, unread));

  TextTarget target;
  target.element = element;
  target.owner = front->processID;
  // Quellmar's own fields (the setup's try-out) count as Quellmar's.
  target.bundleID = front->processID == access.ownProcess ? front->bundleID.value_or(platform::build_info::appID)
                                                           : front->bundleID;
  target.rawValue = *value;
  target.text = *value;

  const auto parts = co_await fieldParts(*session, element, partDepth, partLimit);
  if (!parts.empty()) {
    auto joined = joinedText(parts);
    if (joined && *joined != target.rawValue) {
      target.text = std::move(*joined);
      log.info("Rebuilt the field from its parts, which its value does not carry whole");
    }
  }
  const bool rebuilt = target.text != target.rawValue;

  if (text::trimmed(target.text, text::TrimSet::whitespacesAndNewlines).empty()) co_return failure(Kind::empty);
  const auto length = static_cast<std::int64_t>(target.text.size());
  if (length > maximumLength) co_return std::unexpected(TextTargetError::tooLong(length));

  const bool rangeSettable = co_await session->isSettable(element, "AXSelectedTextRange");
  const bool valueSettable = co_await session->isSettable(element, "AXValue");
  if (!rangeSettable && !valueSettable) co_return failure(Kind::notEditable);

  target.range = {0, length};
  std::optional<TextRange> selection;
  // A rebuilt field's selection lies in its parts, where they hold it.
  bool comparable = !rebuilt;
  if (rebuilt) {
    if (auto read = co_await partsSelection(*session, parts)) {
      selection = fittingSelection(*read, length);
      comparable = selection.has_value();
    }
  }
  if (!selection) {
    if (auto read = co_await rangeAttribute(*session, "AXSelectedTextRange", element))
      selection = fittingSelection(*read, length);
  }
  if (selection && selection->length == 0) {
    target.caret = selection->location;
  } else if (selection && comparable) {
    target.range = *selection;
    target.isUserSelection = true;
  } else if (selection) {
    log.info("Ignored a selection in a rebuilt field, whose offsets are not comparable");
  }

  const auto role = co_await stringAttribute(*session, "AXRole", element);
  const auto subrole = co_await stringAttribute(*session, "AXSubrole", element);
  const bool selectedTextSettable = co_await session->isSettable(element, "AXSelectedText");
  log.info("Target in {}: role={} subrole={} chars={} selectedTextSettable={} valueSettable={}",
           target.bundleID.value_or("unknown"), role ? text::toUtf8(*role) : "none",
           subrole ? text::toUtf8(*subrole) : "none", length, selectedTextSettable, valueSettable);

  // Firefox's first answer is no rectangle at all.
  co_await untilFilledIn(access, [&]() -> asio::awaitable<bool> {
    const auto size = co_await session->attribute(element, "AXSize");
    if (!size) co_return size.error().kind() != platform::AccessibilityErrorKind::failed;
    const auto* read = std::get_if<Size>(&*size);
    co_return !read || (read->width > 0 && read->height > 0);
  });
  target.rects = co_await traceRects(*session, element, target.range, target.text);
  co_return target;
}

}  // namespace quellmar::desktop
