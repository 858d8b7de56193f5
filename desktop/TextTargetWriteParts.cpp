#include "desktop/FieldSettling.h"
#include "desktop/TextTarget.h"

#include "platform/log/Logger.h"

// g++ 12 takes asio's frame allocator (aligned_alloc, then its own
// operator delete) for a mismatch in coroutines with many suspensions.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace quellmar::desktop {

namespace {

// The field's parts and their text, read afresh: a session keeps the texts it read.
struct PartsRead {
  std::vector<FieldPart> parts;
  std::optional<std::u16string> text;
};

asio::awaitable<PartsRead> readParts(FieldAccess& access, const AccessibleElement& element) {
  const auto session = access.session();
  auto parts = co_await TextTarget::fieldParts(*session, element, TextTarget::partDepth, TextTarget::partLimit);
  auto text = TextTarget::joinedText(parts);
  co_return PartsRead{std::move(parts), std::move(text)};
}

bool isSurrogate(char16_t unit, char16_t first) { return unit >= first && unit <= first + 0x3FF; }

// The edits, sorted, each lying in the text of one part, with every deletion
// made something a paste can write (a paste of nothing changes nothing): it
// takes the character before it along, or else the one after it, inside its
// part, and puts that character back. None when an edit cannot be made so.
std::optional<std::vector<FieldEdit>> pastableEdits(std::vector<FieldEdit> edits, const std::u16string& text,
                                                    const std::vector<FieldPart>& parts) {
  FieldEdit::sortByLocation(edits);
  const auto size = static_cast<std::int64_t>(text.size());
  for (std::size_t index = 0; index < edits.size(); ++index) {
    auto& edit = edits[index];
    if (!TextTarget::partRange(parts, edit.range)) return std::nullopt;
    if (!edit.replacement.empty() || edit.range.length == 0) continue;
    const auto unit = [&](std::int64_t at) { return text[static_cast<std::size_t>(at)]; };
    const auto start = edit.range.location;
    const auto end = edit.range.end();
    const auto earliest = index > 0 ? edits[index - 1].range.end() : 0;
    const auto latest = index + 1 < edits.size() ? edits[index + 1].range.location : size;
    auto before = start - 1;
    if (before > 0 && isSurrogate(unit(before), 0xDC00) && isSurrogate(unit(before - 1), 0xD800)) --before;
    auto after = end + 1;
    if (after < size && isSurrogate(unit(after), 0xDC00)) ++after;
    const auto piece = [&](std::int64_t from, std::int64_t to) {
      return text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    };
    const FieldEdit left{{before, end - before}, piece(before, start)};
    const FieldEdit right{{start, after - start}, piece(end, after)};
    if (before >= earliest && TextTarget::partRange(parts, left.range)) {
      edit = left;
    } else if (after <= latest && TextTarget::partRange(parts, right.range)) {
      edit = right;
    } else {
      return std::nullopt;
    }
  }
  return edits;
}

}  // namespace

asio::awaitable<std::expected<std::optional<std::int64_t>, TextWriteError>> TextTarget::writeIntoParts(
    FieldAccess& access, std::vector<FieldEdit> edits, const AccessibleElement& element,
    const std::u16string& expected, const WriteRequest& request, TypingWatch& typing) {
  const auto& log = platform::Logger::app();
  const auto cancelsBefore = request.cancelKeyPresses();
  auto read = co_await readParts(access, element);
  if (read.text != expected) co_return unexpectedCase(TextWriteErrorKind::diverged);
  auto pastable = pastableEdits(std::move(edits), expected, read.parts);
  if (!pastable) {
    log.info("Declined to write an edit that does not lie in the text of one paragraph");
    co_return unexpectedCase(TextWriteErrorKind::wouldFlattenField);
  }
  edits = std::move(*pastable);
  auto session = access.session();
  // Where the user's keys go, put back once the edits are in.
  const auto userSelection = co_await partsSelection(*session, read.parts);

  std::u16string current = expected;
  std::vector<FieldEdit> applied;
  std::optional<TextWriteError> failure;
  // A range selected for a paste that was never sent stays selected: the
  // user's next key would replace it.
  std::optional<PartRange> leftSelected;
  for (auto edit = edits.rbegin(); edit != edits.rend() && !failure; ++edit) {
    if (applied.empty() && request.isCancelled()) {
      failure = TextWriteError(TextWriteErrorKind::cancelled);
      break;
    }
    auto next = applyEdit(edit->replacement, current, edit->range);
    if (!next) {
      log.error("Skipped an edit whose range does not fit the field");
      continue;
    }
    // The edit's offsets hold only for the text they came from.
    const auto target = read.text == current ? partRange(read.parts, edit->range) : std::nullopt;
    if (!target) {
      log.error("A field changed unexpectedly mid-write, stopping");
      failure = TextWriteError(TextWriteErrorKind::diverged);
      break;
    }
    // The paste's keys go where the focus is.
    const auto front = access.workspace.frontmostApplication();
    if (!front) {
      failure = TextWriteError(TextWriteErrorKind::focusMoved);
      break;
    }
    const auto focused = co_await session->focusedElement(front->processID);
    if (focused != element) {
      failure = TextWriteError(TextWriteErrorKind::focusMoved);
      break;
    }
    const auto before = co_await stringAttribute(*session, "AXValue", target->element);
    // The paste replaces what is selected: exactly the edit's range, read back.
    const auto selectRange = [&]() -> asio::awaitable<bool> {
      co_await session->setAttribute(target->element, "AXSelectedTextRange", target->range);
      leftSelected = target;
      co_return co_await waitForSelection(*session, access.clock, target->range, target->element);
    };
    bool pasted = false;
    if (before) {
      auto result =
          co_await paste(access, *session, false, edit->replacement, *before, target->element, typing, selectRange);
      if (!result) failure = result.error();
      pasted = result && *result;
      if (pasted) leftSelected.reset();
    }
    read = co_await readParts(access, element);
    if (pasted && read.text == *next) {
      // Half a correction would be worse than a late cancel: the cancel
      // key is no typing from here on.
      if (applied.empty())
        typing.ignore([&request, cancelsBefore] { return request.cancelKeyPresses() - cancelsBefore; });
      applied.push_back(*edit);
      current = std::move(*next);
      continue;
    }
    if (failure) break;
    if (read.text != current) {
      log.error("A field changed unexpectedly mid-write, stopping");
      failure = TextWriteError(TextWriteErrorKind::diverged);
      break;
    }
    if (!applied.empty()) log.info("Field stopped accepting edits after {}", applied.size());
    break;
  }

  // The user's caret goes back where it was, or after the corrected
  // selection; else nothing is left selected.
  std::optional<PartRange> caret;
  if (userSelection) caret = partRange(read.parts, {FieldEdit::mapOffset(userSelection->end(), applied), 0});
  if (!caret && leftSelected) caret = PartRange{leftSelected->element, {leftSelected->range.end(), 0}};
  if (caret && (!applied.empty() || leftSelected))
    co_await session->setAttribute(caret->element, "AXSelectedTextRange", caret->range);
  if (failure) co_return std::unexpected(*failure);
  if (applied.empty()) co_return std::nullopt;
  co_return static_cast<std::int64_t>(applied.size());
}

}  // namespace quellmar::desktop
