/*
 * Takes one correction from trigger to result. correct() lets a single run in, registers the
 * cancel key and hands over to perform(), which reads the field, has run() produce the edits,
 * writes them back, records the outcome and reports it; finish() then releases what the run held.
 * The state is shared through observables on the main thread, and every suspension lets a cancel,
 * a new corrector or an application switch in, which is why perform() checks again after its
 * waits.
 */
#include "app/CorrectionEngine.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <utility>

#include "app/Preferences.h"
#include "desktop/OverlayController.h"
#include "pipeline/LocalModelUnavailable.h"
#include "platform/concurrency/Cancelled.h"
#include "platform/concurrency/MainThread.h"
#include "platform/log/Logger.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Utf.h"
#include "platform/util/CaseNames.h"

// g++ 12 takes asio's frame allocator (aligned_alloc, then its own
// operator delete) for a mismatch in coroutines with many suspensions.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace quellmar {

using desktop::FieldEdit;
using desktop::TextRange;
using desktop::TextTarget;
using desktop::TextWriteError;
using desktop::TextWriteErrorKind;

namespace {

constexpr std::u16string_view couldNotCorrect = u"Quellmar could not correct that text.";
// Logged only on paths that leave before the write or where the write changed nothing.
constexpr std::string_view cancelledLog = "Cancelled before anything was written";
constexpr std::u16string_view tooSlow = u"Quellmar stopped because that app took too long to answer.";
constexpr std::u16string_view cancelledTooLate =
    u"Too late to cancel: the correction was already being written. Undo reverts it.";

// The description a log line gives of an error.
std::string describe(const std::exception& error) { return error.what(); }

// Keeps the corrector alive for as long as its call runs: a rebuild may
// drop it from the engine meanwhile.
asio::awaitable<std::vector<TextEdit>> correcting(std::shared_ptr<Corrector> corrector, std::u16string text,
                                                  LanguageSettingsMap languages) {
  co_return co_await corrector->correct(std::move(text), std::move(languages));
}

}  // namespace

// The constructor is private, so this is the way to get an engine. It has to be owned by a
// shared_ptr because correct() and registerCancelKey() ask for pointers to it.
std::shared_ptr<CorrectionEngine> CorrectionEngine::create(Services services, std::shared_ptr<Corrector> corrector) {
  return std::shared_ptr<CorrectionEngine>(new CorrectionEngine(std::move(services), std::move(corrector)));
}

// escape_ reads services_.hotKeys, not the moved-from parameter, so services_ must stay declared
// before escape_ in the class.
CorrectionEngine::CorrectionEngine(Services services, std::shared_ptr<Corrector> corrector)
    : services_(std::move(services)), escape_(services_.hotKeys), corrector_(std::move(corrector)) {}

void CorrectionEngine::report(std::optional<std::u16string> message, std::string_view log) {
  platform::assertMainThread();
  lastMessage_.set(std::move(message));
  platform::Logger::app().info("{}", log);
}

// Nothing suspends between the test of isRunning_ and setting it, so two triggers on the main
// thread cannot both start a run. The flags of the previous run are reset before the cancel key is
// registered, so a press counts for this run only.
asio::awaitable<void> CorrectionEngine::correct() {
  platform::assertMainThread();
  if (isRunning_.get()) co_return;
  isRunning_.set(true);
  wasCancelled_.set(false);
  cancelKeyPresses_ = 0;
  // From the trigger on: a cancel while the field is read counts too.
  registerCancelKey();
  const auto self = shared_from_this();  // the run outlives a dropped owner
  try {
    co_await perform();
  } catch (const std::exception& error) {
    // Only a fault of our own gets here; the run still ends.
    report(std::u16string(couldNotCorrect), "Corrector failed: " + describe(error));
  }
  // Reached after a normal end and after a caught exception alike, so perform() can return from
  // anywhere without cleaning up.
  finish();
}

// The order matters: nothing is written until the text has been read, corrected, found to differ,
// and the same application is still in front without a cancel. Each early return reports first,
// since correct() adds no message of its own.
asio::awaitable<void> CorrectionEngine::perform() {
  const auto denied = services_.preferences.deniedBundleIDs().get();
  const auto allowed = services_.preferences.allowedBundleIDs().get();
  // One limit for every accessibility call of the run, whichever session
  // makes it; the corrector's time does not count.
  auto access =
      services_.access.within(std::make_shared<platform::CallBudget>(services_.access.clock, accessibilityTimeLimit));
  // Only a starting value, because the result is assigned inside the try block: resolve() replaces
  // it, or the run ends in the handler.
  std::expected<TextTarget, desktop::TextTargetError> resolved = std::unexpected(
      desktop::TextTargetError(desktop::TextTargetErrorKind::noFocusedElement));
  try {
    resolved = co_await TextTarget::resolve(access, denied, allowed);
  } catch (const std::exception& error) {
    report(std::nullopt, "Could not resolve a text target: " + describe(error));
    co_return;
  }
  // The cancel key's own grab can take the focus from the field while it is
  // read, so a cancel by then outweighs what the read found.
  if (wasCancelled_.get()) {
    report(std::nullopt, cancelledLog);
    co_return;
  }
  // An application too slow to answer leaves nothing to find or read: the
  // run says so, whatever the search made of it.
  if (!resolved && (access.budget->isSpent() || access.budget->unanswered() > 0)) {
    report(std::u16string(tooSlow), "Could not resolve a text target: " + resolved.error().description());
    co_return;
  }
  if (!resolved) {
    // Some errors have no message for the user. The last message is then cleared, and only the log
    // tells why the run ended.
    const auto message = resolved.error().message();
    report(message ? std::optional(text::fromUtf8(*message)) : std::nullopt,
           "Could not resolve a text target: " + resolved.error().description());
    co_return;
  }
  const TextTarget target = std::move(*resolved);

  // Shown only once there is a target. finish() hides it again on every path.
  services_.overlay.show(target.rects, OverlayStyle::scanning);
  // From here on there are two coordinate systems: the edits count from the start of `corrected`,
  // the field from the start of its whole text. range.location is the difference between them.
  const TextRange range = correctedRange(target);
  const std::u16string corrected = target.text.substr(static_cast<std::size_t>(range.location),
                                                      static_cast<std::size_t>(range.length));
  const auto start = services_.access.clock.now();

  // Taken once and used to the end of the run, so that a setCorrector() meanwhile cannot make the
  // history or the outcome come from a corrector that never saw this text.
  const std::shared_ptr<Corrector> corrector = corrector_.get();
  std::vector<TextEdit> edits;
  std::exception_ptr failure;
  try {
    edits = co_await run(corrector, corrected, target.bundleID);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    try {
      // Rethrown to sort the failure by type. The handler for std::exception must stay last, or it
      // would also take LocalModelUnavailable and its more precise message would be lost.
      std::rethrow_exception(failure);
    } catch (const platform::Cancelled&) {
      report(std::nullopt, cancelledLog);
    } catch (const LocalModelUnavailable& error) {
      report(text::fromUtf8(error.message()), "Corrector failed: " + describe(error));
    } catch (const std::exception& error) {
      report(std::u16string(couldNotCorrect), "Corrector failed: " + describe(error));
    }
    co_return;
  }

  // Keeps the overlay up long enough to be seen. A correction that took 100 ms waits another 250
  // ms to reach 350 ms; one that took longer does not wait.
  if (services_.access.clock.now() - start < minimumOverlayDuration) {
    try {
      co_await services_.access.clock.sleepUntil(start + minimumOverlayDuration);
    } catch (const platform::Cancelled&) {
      // Cut short: the run goes on.
    }
  }

  std::u16string newText;
  try {
    newText = TextEdit::apply(edits, corrected);
  } catch (const TextEditMismatch& error) {
    report(std::u16string(couldNotCorrect), "Corrector failed: " + describe(error));
    co_return;
  }
  // Edits that add up to the same text count as no change too. The run is still recorded, with the
  // text as it was and 0 edits, and the field is not touched.
  if (edits.empty() || newText == corrected) {
    co_await recordRun(target, corrector, target.text, 0);
    const auto outcome = co_await corrector->outcome();
    report(nothingChangedMessage(outcome), fmt::format("No changes for {} characters", corrected.size()));
    co_return;
  }

  // The user may have moved to another application while the corrector worked or the overlay
  // waited. No application in front counts as a switch as well.
  const auto front = services_.access.workspace.frontmostApplication();
  if (!front || front->processID != target.owner) {
    report(u"Quellmar stopped because you switched apps.", "Abandoned a correction because the frontmost app changed");
    co_return;
  }
  // run() has already turned a cancel during the correction into an exception; this catches one
  // that came later, during the overlay wait.
  if (wasCancelled_.get()) {
    report(std::nullopt, cancelledLog);
    co_return;
  }

  const auto changes = fieldEdits(edits, range.location);
  const int editCount = static_cast<int>(changes.size());
  // Where the text was put together from the field's parts it differs from the raw value. The
  // write request then carries that text as well, and an empty string otherwise.
  const bool rebuilt = target.text != target.rawValue;
  // The run holds the engine until its end.
  const auto isCancelled = [this] { return wasCancelled_.get(); };
  // Passed as callables rather than values, so that each call sees the presses up to that moment
  // and not the count at the start of the write.
  const auto cancelKeyPresses = [this] { return cancelKeyPresses_; };
  TextTarget::WriteRequest request{changes,
                                   target.element,
                                   target.rawValue,
                                   rebuilt,
                                   range,
                                   newText,
                                   target.isUserSelection,
                                   rebuilt ? target.text : std::u16string(),
                                   isCancelled,
                                   cancelKeyPresses,
                                   target.owner};
  // Stays in place when write() throws, so rememberFix() below still sees a failed write. Its
  // message is not shown then, because writeFault is handled first.
  std::expected<desktop::TextWriteMethod, TextWriteError> written = unexpectedCase(TextWriteErrorKind::ineffective);
  std::optional<std::string> writeFault;
  try {
    written = co_await TextTarget::write(access, std::move(request));
  } catch (const std::exception& error) {
    writeFault = describe(error);
  }
  // A paste stops at any key pressed meanwhile, the cancel key among them,
  // though its grab kept it from the field: that stop is the cancel's.
  if (!written && written.error().kind() == TextWriteErrorKind::diverged && wasCancelled_.get())
    written = unexpectedCase(TextWriteErrorKind::cancelled);
  const auto writeError = written ? std::nullopt : std::optional(written.error());
  // Runs before any of the error returns, since a write that failed may still have changed part of
  // the field, and undo needs a record of that.
  const bool wrote = co_await rememberFix(access, target, corrector, changes, writeError);
  if (writeFault) {
    report(std::nullopt, "Write failed: " + *writeFault);
    co_return;
  }
  // The log line says nothing was written, so it is used only when `wrote` is false. A cancel
  // after a change goes on to the next branch, which logs the error without a message.
  if (!written && written.error().kind() == TextWriteErrorKind::cancelled && !wrote) {
    report(std::nullopt, cancelledLog);
    co_return;
  }
  if (!written) {
    report(writeErrorMessage(written.error(), access.pasteUnavailable), "Write failed: " + written.error().description());
    co_return;
  }
  // Uses the same access as the read and the write, so its calls draw on what is left of the run's
  // time limit.
  co_await placeCaret(access, target, changes, newText, range);
  // A cancel once the first edit was in let the write finish: it says so.
  report(wasCancelled_.get() ? std::optional(std::u16string(cancelledTooLate)) : std::nullopt,
         fmt::format("Corrected {} characters with {} edits via {}", corrected.size(), editCount, rawValue(*written)));
  co_await showResult(access, changes, target.element);
}

// Runs the corrector as a task that work_ holds while it is active, and waits for its edits. work_
// is cleared on success and on failure, so it does not keep a finished task.
asio::awaitable<std::vector<TextEdit>> CorrectionEngine::run(std::shared_ptr<Corrector> corrector,
                                                             std::u16string text,
                                                             std::optional<std::string> bundleID) {
  auto languages = services_.preferences.languageSettings().get();
  // Must come before the spawn, which moves `languages` away.
  platform::Logger::app().info("Correcting in {}, languages={}", bundleID.value_or("unknown"),
                               enabledLanguageNames(languages));
  const auto task = platform::spawn(services_.mainExecutor, correcting(corrector, std::move(text), std::move(languages)));
  work_.set(task);

  std::vector<TextEdit> edits;
  try {
    edits = co_await task.value();
  } catch (...) {
    clearWork();
    throw;
  }
  // The corrector ran on its own executor; its result was posted back here.
  platform::assertMainThread();
  clearWork();
  // A corrector may finish although the run was cancelled. Its edits are dropped here, and
  // perform() treats it like any other cancel.
  if (wasCancelled_.get()) throw platform::Cancelled();
  co_return edits;
}

// Both callbacks hold the engine weakly: escape_ is a member of the engine, so a strong pointer
// stored in it would keep the engine alive through itself. onPress is set before the key is
// registered, so it is in place for the first press.
void CorrectionEngine::registerCancelKey() {
  const std::weak_ptr<CorrectionEngine> weak = weak_from_this();
  escape_.onPress = [weak] {
    if (const auto engine = weak.lock()) engine->handleCancelKey();
  };
  const auto key = services_.preferences.cancelKey().get();
  // A key that cannot be registered leaves the run without one: a button
  // stands in for it.
  const bool held = escape_.hotKey.registerHotKey(key.keyCode, key.modifiers, [weak] {
    if (const auto engine = weak.lock()) engine->escape_.handlePress();
  });
  needsCancelButton_.set(!held);
  platform::Logger::app().info("{}", held ? "Holding the cancel key for the run" : "No cancel key for the run");
}

// Also runs when the key could not be registered. wasCancelled_ and the last message are left
// alone, so they can still be read after the run.
void CorrectionEngine::finish() {
  isRunning_.set(false);
  needsCancelButton_.set(false);
  escape_.hotKey.unregister();
  escape_.onPress = nullptr;
  services_.overlay.hide();
}

void CorrectionEngine::clearWork() { work_.set(std::nullopt); }

std::string CorrectionEngine::enabledLanguageNames(const LanguageSettingsMap& languages) {
  std::vector<std::string_view> names;
  for (const auto& [language, settings] : languages)
    if (settings.isEnabled) names.push_back(rawValue(language));
  // Makes the log line independent of the map's order.
  std::ranges::sort(names);
  return fmt::format("{}", fmt::join(names, ","));
}

// Only positions shift; lengths, replacements and order stay. With an offset of 10, an edit at 3
// of length 2 becomes one at 13 of length 2.
std::vector<FieldEdit> CorrectionEngine::fieldEdits(const std::vector<TextEdit>& edits, std::int64_t offset) {
  std::vector<FieldEdit> out;
  out.reserve(edits.size());
  for (const auto& edit : edits)
    out.push_back({{static_cast<std::int64_t>(edit.range.start) + offset, static_cast<std::int64_t>(edit.range.length())},
                   edit.replacement});
  return out;
}

// Goes from specific to general: a refusal message common to the notes, then a pointer to History
// if at least one note has a refusal, and otherwise the plain statement that nothing needed
// fixing.
std::u16string CorrectionEngine::nothingChangedMessage(const CorrectionOutcome& outcome) {
  if (const auto common = CorrectionOutcome::commonRefusalMessage(outcome.notes)) return text::fromUtf8(*common);
  const bool refused = std::ranges::any_of(outcome.notes, [](const auto& note) { return note.refusal.has_value(); });
  return refused ? u"Nothing was corrected. Open History to see why." : u"Nothing to fix.";
}

// A cancel gives none, as the user asked for it. For a paste that is not possible, the session's
// own reason wins over the general text.
std::optional<std::u16string> CorrectionEngine::writeErrorMessage(const TextWriteError& error,
                                                                 const std::optional<std::u16string>& pasteUnavailable) {
  switch (error.kind()) {
    case TextWriteErrorKind::ineffective: return u"Quellmar could not write the correction back into that field.";
    case TextWriteErrorKind::diverged: return u"Quellmar stopped because that field changed while it was being corrected.";
    case TextWriteErrorKind::wouldFlattenField:
      return u"Quellmar left that field alone, since correcting it would have stripped its formatting.";
    case TextWriteErrorKind::wouldLoseContent:
      return u"Quellmar left that field alone, since correcting it would have deleted the parts that are not text.";
    case TextWriteErrorKind::focusMoved: return u"Quellmar stopped because that text field is no longer focused.";
    case TextWriteErrorKind::cancelled: return std::nullopt;
    case TextWriteErrorKind::clipboardIncomplete:
      return u"Quellmar left that field alone, since pasting would have lost part of your clipboard.";
    case TextWriteErrorKind::timedOut:
      return u"Quellmar stopped because that app took too long to answer, and left the field as it was.";
    case TextWriteErrorKind::pasteUnavailable:
      return pasteUnavailable.value_or(u"Quellmar left that field alone, since it takes no accessibility edits and "
                                       u"this desktop lets no application paste into it.");
    case TextWriteErrorKind::partlyWritten:
      return u"Quellmar stopped partway because that app did not take the whole correction. Check that field: part "
             u"of it may have changed.";
  }
  return std::nullopt;
}

// Counts in UTF-16 units. In a text of 12, location 4 with length 5 ends at 9 and is kept if both
// ends are grapheme boundaries; location 8 with length 6 ends at 14, so the whole text, 0 to 12,
// is used.
TextRange CorrectionEngine::correctedRange(const TextTarget& target) {
  const auto length = static_cast<std::int64_t>(target.text.size());
  const TextRange range = target.range;
  // The sign and length tests come first, so the boundary checks and their casts only get
  // positions inside the text.
  const bool fits = range.location >= 0 && range.length >= 0 && range.end() <= length &&
                    text::isGraphemeBoundary(target.text, static_cast<std::size_t>(range.location)) &&
                    text::isGraphemeBoundary(target.text, static_cast<std::size_t>(range.end()));
  return fits ? range : TextRange{0, length};
}

}  // namespace quellmar
