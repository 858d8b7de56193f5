// What follows a write: the undo record, the history entry and the learned
// words, the caret and the settled pulse; and cancel and undo beside a run.
#include <algorithm>
#include <chrono>

#include "app/CorrectionEngine.h"
#include "desktop/OverlayController.h"
#include "history/CorrectionHistory.h"
#include "history/UnknownWords.h"
#include "pipeline/TextDiff.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/concurrency/Cancelled.h"
#include "platform/concurrency/MainThread.h"
#include "platform/log/Logger.h"
#include "platform/util/CaseNames.h"

// g++ 12 takes asio's frame allocator (aligned_alloc, then its own
// operator delete) for a mismatch in coroutines with many suspensions.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace quellmar {

using desktop::FieldEdit;
using desktop::TextRange;
using desktop::TextTarget;

namespace {

constexpr std::u16string_view undoFailed = u"Quellmar could not undo that correction.";
// What a field holds in place of a part that is not text (an image).
constexpr char16_t objectReplacement = u'\uFFFC';

bool holdsObject(std::u16string_view text) { return text.find(objectReplacement) != std::u16string_view::npos; }

// `text` with every one of `edits` written; none when one does not fit.
std::optional<std::u16string> withEdits(std::u16string text, std::vector<FieldEdit> edits) {
  FieldEdit::sortByLocation(edits);
  for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
    auto next = TextTarget::applyEdit(edit->replacement, text, edit->range);
    if (!next) return std::nullopt;
    text = std::move(*next);
  }
  return text;
}

}  // namespace

asio::awaitable<bool> CorrectionEngine::rememberFix(desktop::FieldAccess& access, const TextTarget& target,
                                                    std::shared_ptr<Corrector> corrector,
                                                    const std::vector<FieldEdit>& edits,
                                                    std::optional<desktop::TextWriteError> failure) {
  const bool succeeded = !failure;
  // A write cut off by the run's time may have left part of itself: what
  // the field holds is read all the same, for undo.
  const auto session = access.budget && access.budget->isSpent() ? services_.access.session() : access.session();
  std::optional<Fix> changed;
  // Against the value as read: a whole-value write replaces even a rebuilt
  // field's value. A write into a rebuilt field's parts (a paragraph) shows
  // in the parts' text alone.
  const auto value = co_await TextTarget::stringAttribute(*session, "AXValue", target.element);
  if (value && *value != target.rawValue) changed = Fix{target.element, target.rawValue, *value, false, target.owner};
  if (!changed && target.text != target.rawValue) {
    const auto text = co_await TextTarget::currentText(*session, target.element, true);
    if (text && *text != target.text) changed = Fix{target.element, target.text, *text, true, target.owner};
  }
  std::optional<std::size_t> written;
  if (changed && succeeded) {
    written = edits.size();
    // Keys typed once the write was in are the user's: undo must not take
    // them along, so it holds to what the write itself left.
    if (target.text == target.rawValue)
      if (auto own = withEdits(target.rawValue, edits); own && *own != changed->after) changed->after = std::move(*own);
  } else if (changed && (changed->rebuilt || target.text == target.rawValue)) {
    // A failed write may have written some edits; undo may take them back
    // only when nothing else changed the field (the user typing meanwhile).
    written = editsWrittenInto(changed->after, changed->before, edits);
  }
  if (written) {
    const auto after = changed->after;
    lastFix_.set(std::move(*changed));
    canRevert_.set(true);
    co_await recordRun(target, std::move(corrector), after, static_cast<int>(*written));
    co_return true;
  }
  // A write that changed nothing leaves the last correction's record for
  // undo; one that succeeded without a trace has nothing to undo.
  if (succeeded) forgetFix();
  // A cancel before anything was written records nothing, as one before the write.
  if (failure && failure->kind() == desktop::TextWriteErrorKind::cancelled) co_return false;
  co_await recordRun(target, std::move(corrector), target.text, 0);
  co_return false;
}

std::optional<std::size_t> CorrectionEngine::editsWrittenInto(const std::u16string& value, const std::u16string& text,
                                                              std::vector<FieldEdit> edits) {
  FieldEdit::sortByLocation(edits);
  // The last ones first, as a write in place goes ...
  std::u16string fromTheEnd = text;
  for (std::size_t index = edits.size(); index-- > 0;) {
    auto next = TextTarget::applyEdit(edits[index].replacement, fromTheEnd, edits[index].range);
    if (!next) break;
    fromTheEnd = std::move(*next);
    if (fromTheEnd == value) return edits.size() - index;
  }
  // ... or the first ones first, each moving the ones after it.
  std::u16string fromTheStart = text;
  std::int64_t shift = 0;
  for (std::size_t index = 0; index < edits.size(); ++index) {
    const auto& edit = edits[index];
    auto next = TextTarget::applyEdit(edit.replacement, fromTheStart, {edit.range.location + shift, edit.range.length});
    if (!next) break;
    fromTheStart = std::move(*next);
    shift += static_cast<std::int64_t>(edit.replacement.size()) - edit.range.length;
    if (fromTheStart == value) return index + 1;
  }
  return std::nullopt;
}

asio::awaitable<void> CorrectionEngine::recordRun(const TextTarget& target, std::shared_ptr<Corrector> corrector,
                                                  std::u16string after, int editCount) {
  auto models = co_await corrector->answeringModels();
  auto outcome = co_await corrector->outcome();
  const auto language = outcome.languages.empty() ? std::nullopt : std::optional(outcome.languages.front());
  services_.unknownWords.record(target.text, language);
  if (services_.history.retention().get() == HistoryRetention::off) co_return;
  if (after == target.text && outcome.notes.empty() && outcome.languages.empty()) co_return;
  CorrectionHistory::Entry entry{.date = std::chrono::system_clock::now(),
                                 .bundleID = target.bundleID,
                                 .before = target.text,
                                 .after = std::move(after),
                                 .editCount = editCount,
                                 .models = std::move(models),
                                 .outcome = std::move(outcome)};
  services_.history.record(std::move(entry));
}

asio::awaitable<void> CorrectionEngine::placeCaret(desktop::FieldAccess& access, const TextTarget& target,
                                                   const std::vector<FieldEdit>& edits, const std::u16string& newText,
                                                   TextRange range) {
  // A rebuilt field's offsets are not its own: it keeps the caret it put.
  if (target.text != target.rawValue) co_return;
  std::int64_t location = 0;
  if (target.caret) {
    location = FieldEdit::mapOffset(*target.caret, edits);
  } else if (target.isUserSelection) {
    location = range.location + static_cast<std::int64_t>(newText.size());
  } else {
    co_return;  // the field put the caret where it wanted
  }
  // A field that moved on since the write has the caret the user's keys put.
  const auto session = access.session();
  const auto value = co_await TextTarget::stringAttribute(*session, "AXValue", target.element);
  if (!value || *value != withEdits(target.rawValue, edits)) co_return;
  co_await setCaret(access, target.element, location);
}

asio::awaitable<void> CorrectionEngine::setCaret(desktop::FieldAccess& access, platform::AccessibleElement element,
                                                 std::int64_t location) {
  const auto session = access.session();
  const platform::AttributeValue caret = TextRange{location, 0};
  // Best effort: a field that refuses keeps its caret.
  co_await session->setAttribute(element, "AXSelectedTextRange", caret);
}

asio::awaitable<void> CorrectionEngine::showResult(desktop::FieldAccess& access, const std::vector<FieldEdit>& edits,
                                                   const platform::AccessibleElement& element) {
  const auto session = access.session();
  const auto rects = co_await TextTarget::settledRects(*session, element, edits);
  if (rects.empty()) co_return;
  services_.overlay.show(rects, OverlayStyle::settled);
  try {
    co_await services_.access.clock.sleepFor(pulseDuration);
  } catch (const platform::Cancelled&) {
    // Cut short: finish() hides the overlay all the same.
  }
}

void CorrectionEngine::cancel() {
  platform::assertMainThread();
  if (!isRunning_.get()) return;
  wasCancelled_.set(true);
  if (const auto& task = work_.get()) task->cancel();
}

void CorrectionEngine::handleCancelKey() {
  platform::assertMainThread();
  platform::Logger::app().info("Cancelled by Escape");
  ++cancelKeyPresses_;
  cancel();
}

void CorrectionEngine::forgetFix() {
  lastFix_.set(std::nullopt);
  canRevert_.set(false);
}

asio::awaitable<void> CorrectionEngine::revert() {
  platform::assertMainThread();
  if (!lastFix_.get()) co_return;
  const Fix fix = *lastFix_.get();
  // A run may record a newer correction while this one waits on the field.
  const auto forget = [this, &fix] {
    if (lastFix_.get() == fix) forgetFix();
  };

  auto access =
      services_.access.within(std::make_shared<platform::CallBudget>(services_.access.clock, accessibilityTimeLimit));
  const auto session = access.session();
  const auto value = co_await TextTarget::currentText(*session, fix.element, fix.rebuilt);
  const auto raw = co_await TextTarget::stringAttribute(*session, "AXValue", fix.element);
  if (!value || !raw || *value != fix.after) {
    report(u"That text has changed since Quellmar corrected it.", "Refused to revert a field that moved on");
    forget();
    co_return;
  }
  // A field rebuilt from its paragraphs takes its edits paragraph by
  // paragraph: one edit over the break between two would not be written.
  std::vector<TextDiff::MinimalEdit> edits;
  if (fix.rebuilt) {
    edits = TextDiff::minimalEditsByLine(*value, fix.before);
  } else if (auto edit = TextDiff::minimalEdit(*value, fix.before)) {
    edits.push_back(std::move(*edit));
  }
  if (edits.empty()) {
    forget();
    co_return;
  }
  // A part that is not text (an image) would come back as a plain
  // replacement character, or be overwritten.
  const auto coversObject = [&](const TextDiff::MinimalEdit& edit) {
    return holdsObject(std::u16string_view(*value).substr(edit.location, edit.length)) ||
           holdsObject(edit.replacement);
  };
  if (std::ranges::any_of(edits, coversObject)) {
    report(std::u16string(undoFailed), "Revert failed: the change covers a part that is not text");
    forget();
    co_return;
  }

  std::vector<FieldEdit> changes;
  for (const auto& edit : edits)
    changes.push_back({{static_cast<std::int64_t>(edit.location), static_cast<std::int64_t>(edit.length)},
                       edit.replacement});
  TextTarget::WriteRequest request{changes,
                                   fix.element,
                                   *raw,
                                   fix.rebuilt,
                                   TextRange{0, static_cast<std::int64_t>(value->size())},
                                   fix.before,
                                   false,
                                   fix.rebuilt ? *value : std::u16string(),
                                   [] { return false; },
                                   [] { return 0U; },
                                   fix.owner};
  std::expected<desktop::TextWriteMethod, desktop::TextWriteError> written =
      unexpectedCase(desktop::TextWriteErrorKind::ineffective);
  std::optional<std::string> fault;
  try {
    written = co_await TextTarget::write(access, std::move(request));
  } catch (const std::exception& error) {
    fault = error.what();
  }
  if (fault || !written) {
    report(std::u16string(undoFailed), "Revert failed: " + (fault ? *fault : written.error().description()));
    co_return;
  }
  if (!fix.rebuilt)
    co_await setCaret(access, fix.element,
                      static_cast<std::int64_t>(edits.front().location + edits.front().replacement.size()));
  forget();
}

}  // namespace quellmar
