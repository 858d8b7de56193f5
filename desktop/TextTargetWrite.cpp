#include "desktop/FieldSettling.h"
#include "desktop/InsertedText.h"
#include "desktop/TextTarget.h"

#include "platform/concurrency/MainThread.h"
#include "platform/log/Logger.h"

#include <algorithm>

namespace quellmar::desktop {

namespace {

bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Whether `offset` of `text` lies between two characters' code units.
bool splitsSurrogatePair(const std::u16string& text, std::size_t offset) {
  return offset > 0 && offset < text.size() && isLowSurrogate(text[offset]) &&
         text[offset - 1] >= 0xD800 && text[offset - 1] <= 0xDBFF;
}

}  // namespace

std::optional<std::u16string> TextTarget::applyEdit(const std::u16string& replacement, const std::u16string& text,
                                                    TextRange range) {
  const auto size = static_cast<std::int64_t>(text.size());
  if (range.location < 0 || range.length < 0 || range.location > size - range.length) return std::nullopt;
  const auto start = static_cast<std::size_t>(range.location);
  const auto end = static_cast<std::size_t>(range.end());
  if (splitsSurrogatePair(text, start) || splitsSurrogatePair(text, end)) return std::nullopt;
  std::u16string edited = text;
  edited.replace(start, end - start, replacement);
  return edited;
}

asio::awaitable<std::expected<TextWriteMethod, TextWriteError>> TextTarget::write(FieldAccess& access,
                                                                                  WriteRequest request) {
  platform::assertMainThread();
  const auto& log = platform::Logger::app();
  if (request.edits.empty()) co_return unexpectedCase(TextWriteErrorKind::ineffective);
  auto session = access.session();
  const auto& element = request.element;
  const auto& expected = request.expected;
  TypingWatch typing(access.input);

  // A field that does not answer has not changed for all we know: it is
  // left alone, and not said to have changed.
  const auto value = co_await readValue(*session, element);
  if (!value && platform::isUnanswered(value.error())) co_return unexpectedCase(TextWriteErrorKind::timedOut);
  if (!value || *value != expected) co_return unexpectedCase(TextWriteErrorKind::diverged);
  if (request.isCancelled()) co_return unexpectedCase(TextWriteErrorKind::cancelled);
  // Asked anew of the bus daemon: this session has not met the field's application yet.
  if (request.owner && !co_await session->belongsTo(element, *request.owner)) {
    log.info("Declined to write into an object its application no longer owns");
    co_return unexpectedCase(TextWriteErrorKind::focusMoved);
  }

  if (!request.rebuilt) {
    const bool inPlace = co_await session->isSettable(element, "AXSelectedText");
    if (inPlace) {
      auto applied = co_await writeInPlace(access, *session, request.edits, element, expected, request.isCancelled);
      if (!applied) co_return std::unexpected(applied.error());
      if (*applied) {
        log.info("Wrote {} of {} edits in place", **applied, request.edits.size());
        co_return TextWriteMethod::edits;
      }
      // Nothing was selected to write, so there is no selection to put back.
      log.info("Field ignored an in-place edit, falling back");
    }
  }

  const auto parts = co_await fieldParts(*session, element, partDepth, partLimit);
  if (!joinedText(parts)) {
    log.info("Declined to rewrite a field holding something a string cannot carry");
    co_return unexpectedCase(TextWriteErrorKind::wouldLoseContent);
  }
  // Its paragraphs would become one in a whole value or a paste of it all:
  // each edit goes into its own paragraph, or the field is left alone.
  if (request.rebuilt && std::ranges::any_of(parts, &FieldPart::isBlockBreak)) {
    auto applied = co_await writeIntoParts(access, request.edits, element, request.rebuiltText, request, typing);
    if (!applied) co_return std::unexpected(applied.error());
    if (*applied) {
      log.info("Wrote {} of {} edits in place", **applied, request.edits.size());
      co_return TextWriteMethod::edits;
    }
    log.info("Declined to rewrite a field of several paragraphs as one text");
    co_return unexpectedCase(TextWriteErrorKind::wouldFlattenField);
  }

  const auto expectedLength = static_cast<std::int64_t>(expected.size());
  auto pasteError = TextWriteErrorKind::ineffective;
  const bool valueSettable = co_await session->isSettable(element, "AXValue");
  const bool coversValue = request.range.location == 0 && request.range.length >= expectedLength;
  if (valueSettable && (request.rebuilt || coversValue)) {
    std::u16string newValue = request.replacement;
    if (!request.rebuilt) {
      auto edited = applyEdit(request.replacement, expected, {0, request.range.length});
      if (!edited) co_return unexpectedCase(TextWriteErrorKind::ineffective);
      newValue = std::move(*edited);
    }
    if (request.isCancelled()) co_return unexpectedCase(TextWriteErrorKind::cancelled);
    // The content check took many calls, time enough to type.
    if (co_await stringAttribute(*session, "AXValue", element) != expected || typing.userTyped())
      co_return unexpectedCase(TextWriteErrorKind::diverged);
    co_await session->setAttribute(element, "AXValue", newValue);
    const bool changed = co_await waitForValueChange(*session, access.clock, expected, element);
    if (changed) co_return TextWriteMethod::wholeValue;
    // One call, so never half: once the application answers again, the
    // field holds the old value or the new one, with what other hands
    // inserted meanwhile. Its first answer then may still be the old one.
    const auto now = co_await readValue(*session, element);
    if (!now && platform::isUnanswered(now.error())) {
      const auto fresh = access.accessibility.session(platform::Accessibility::messagingTimeout);
      if (co_await waitForValue(*fresh, access.clock, newValue, element)) co_return TextWriteMethod::wholeValue;
      const auto later = co_await readValue(*fresh, element);
      if (!later) co_return unexpectedCase(TextWriteErrorKind::partlyWritten);
      // The one of the two that takes the least inserted text to match.
      const bool kept = holdsWithInsertions(expected, *later);
      if (holdsWithInsertions(newValue, *later) && (!kept || newValue.size() > expected.size()))
        co_return TextWriteMethod::wholeValue;
      co_return unexpectedCase(kept ? TextWriteErrorKind::timedOut : TextWriteErrorKind::diverged);
    }
    log.info("Whole-value write was accepted but changed nothing, falling back");
  } else if (valueSettable) {
    log.info("Declined a whole-value write: correcting {} of {} characters", request.range.length, expectedLength);
    pasteError = TextWriteErrorKind::wouldFlattenField;
  }

  const auto front = access.workspace.frontmostApplication();
  if (!front) co_return unexpectedCase(TextWriteErrorKind::focusMoved);
  const auto focused = co_await session->focusedElement(front->processID);
  if (!focused || *focused != element) co_return unexpectedCase(TextWriteErrorKind::focusMoved);

  if (request.isCancelled()) co_return unexpectedCase(TextWriteErrorKind::cancelled);
  // A paste replaces what is selected: only ever the corrected range. The
  // whole field is selected by the paste's own Ctrl+A, at the last moment,
  // so that no key of the user's can replace it meanwhile.
  if (request.isUserSelection) {
    co_await session->setAttribute(element, "AXSelectedTextRange", request.range);
    if (co_await rangeAttribute(*session, "AXSelectedTextRange", element) != request.range) {
      log.info("Declined to paste: the field did not select the corrected range");
      co_return unexpectedCase(pasteError);
    }
  }
  const auto pasted =
      co_await paste(access, *session, !request.isUserSelection, request.replacement, expected, element, typing);
  if (pasted && *pasted) co_return TextWriteMethod::paste;
  // A rebuilt field's value does not carry its text: the paste took when
  // its parts now read as the corrected text.
  if (pasted && request.rebuilt) {
    const auto intended = applyEdit(request.replacement, request.rebuiltText, request.range);
    // A session of its own: this one keeps the texts it read before the paste.
    const auto fresh = access.session();
    if (intended && co_await currentText(*fresh, element, true) == *intended) co_return TextWriteMethod::paste;
  }
  // The paste's own Ctrl+A may have left the field selected; a paste declined
  // before its keys touched nothing, the user's caret included.
  if (!request.isUserSelection && pasted)
    co_await session->setAttribute(element, "AXSelectedTextRange", TextRange{request.range.end(), 0});
  co_return pasted ? unexpectedCase(pasteError) : std::unexpected(pasted.error());
}

}  // namespace quellmar::desktop
