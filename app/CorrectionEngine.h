#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include "desktop/EscapeMonitor.h"
#include "desktop/FieldAccess.h"
#include "desktop/FieldEdit.h"
#include "desktop/TextTarget.h"
#include "desktop/TextWriteError.h"
#include "pipeline/CorrectionOutcome.h"
#include "pipeline/Corrector.h"
#include "pipeline/LanguageSettings.h"
#include "pipeline/TextEdit.h"
#include "platform/concurrency/Task.h"
#include "platform/observation/Observable.h"

namespace quellmar {

class CorrectionHistory;
class OverlayController;
class Preferences;
class UnknownWords;

namespace platform {
class GlobalHotKeys;
}

// Runs one correction of the focused field at a time: reads it, shows the
// scanning overlay, corrects the text, writes the edits back, records the
// run and keeps what undo needs. Every run ends with one message (or none)
// and one log line. Main thread only; the correctors work elsewhere.
class CorrectionEngine : public std::enable_shared_from_this<CorrectionEngine> {
 public:
  using Duration = std::chrono::steady_clock::duration;

  // The undo record of the last correction that changed a field.
  struct Fix {
    platform::AccessibleElement element;
    // What undo puts back: the field's value as the run read it.
    std::u16string before;
    // The field's value read back right after the write.
    std::u16string after;
    // Both are the text rebuilt from the field's parts, not its value.
    bool rebuilt = false;
    // The process it was read in, which undo writes it for only.
    pid_t owner = 0;

    friend bool operator==(const Fix&, const Fix&) = default;
  };

  struct Services {
    asio::any_io_executor mainExecutor;
    desktop::FieldAccess access;
    OverlayController& overlay;
    Preferences& preferences;
    CorrectionHistory& history;
    UnknownWords& unknownWords;
    // Where the cancel key is registered.
    platform::GlobalHotKeys& hotKeys;
  };

  static constexpr Duration minimumOverlayDuration = std::chrono::milliseconds(350);
  static constexpr Duration pulseDuration = std::chrono::milliseconds(580);
  // The most a run's accessibility calls may take in all (the read, the
  // overlay's rectangles, the write and what follows it): an application
  // that answers each call just in time must not hold the run for minutes.
  static constexpr Duration accessibilityTimeLimit = std::chrono::seconds(8);

  static std::shared_ptr<CorrectionEngine> create(Services services, std::shared_ptr<Corrector> corrector);
  CorrectionEngine(const CorrectionEngine&) = delete;
  CorrectionEngine& operator=(const CorrectionEngine&) = delete;

  // One run; a call while a run is active does nothing. Never throws.
  asio::awaitable<void> correct();

  // Sets the last message (none clears it) and logs `log`.
  void report(std::optional<std::u16string> message, std::string_view log);

  // Cancels the running correction; nothing without one. Never waits.
  void cancel();
  // What the cancel key does while a run has it registered.
  void handleCancelKey();
  // Puts the last corrected field back as it was, while it still holds
  // what the correction wrote. Never throws.
  asio::awaitable<void> revert();

  // The back end of the next run.
  const platform::Observable<std::shared_ptr<Corrector>>& corrector() const { return corrector_; }
  void setCorrector(std::shared_ptr<Corrector> corrector) { corrector_.set(std::move(corrector)); }

  const platform::Observable<bool>& isRunning() const { return isRunning_; }
  const platform::Observable<std::optional<std::u16string>>& lastMessage() const { return lastMessage_; }
  const platform::Observable<bool>& canRevert() const { return canRevert_; }
  const platform::Observable<std::optional<Fix>>& lastFix() const { return lastFix_; }
  const platform::Observable<bool>& wasCancelled() const { return wasCancelled_; }
  // Whether the running correction has no cancel key (the desktop lets no
  // program take one), so that a button must stand in for it.
  const platform::Observable<bool>& needsCancelButton() const { return needsCancelButton_; }
  const platform::Observable<std::optional<platform::Task<std::vector<TextEdit>>>>& work() const { return work_; }
  EscapeMonitor& escape() { return escape_; }

  // The case names of the enabled languages, sorted, joined by ",".
  static std::string enabledLanguageNames(const LanguageSettingsMap& languages);
  // Edits of the corrected text as edits of the field, whose corrected
  // range starts at `offset`.
  static std::vector<desktop::FieldEdit> fieldEdits(const std::vector<TextEdit>& edits, std::int64_t offset);
  static std::u16string nothingChangedMessage(const CorrectionOutcome& outcome);
  // `pasteUnavailable` says why the session cannot paste, where it cannot.
  static std::optional<std::u16string> writeErrorMessage(const desktop::TextWriteError& error,
                                                         const std::optional<std::u16string>& pasteUnavailable);
  // The range of the target's text to correct: its range, or the whole
  // text when the range does not fall on character boundaries.
  static desktop::TextRange correctedRange(const desktop::TextTarget& target);
  // How many of `edits` of `text` give `value` when written one by one from
  // either end; none when no such count does (something else changed it).
  static std::optional<std::size_t> editsWrittenInto(const std::u16string& value, const std::u16string& text,
                                                     std::vector<desktop::FieldEdit> edits);

 private:
  CorrectionEngine(Services services, std::shared_ptr<Corrector> corrector);

  // The run after the gate: every path reports once; correct() finishes.
  asio::awaitable<void> perform();
  // Corrects `text` with `corrector` in a cancellable work task.
  asio::awaitable<std::vector<TextEdit>> run(std::shared_ptr<Corrector> corrector, std::u16string text,
                                             std::optional<std::string> bundleID);
  void finish();
  void clearWork();
  void registerCancelKey();

  // Reads the field back after a write (`failure` none when it succeeded),
  // keeps the undo record of what the write changed and records the run;
  // true when the write changed the field. `corrector` is the one the run
  // took: a rebuild meanwhile installs one that never saw this text.
  asio::awaitable<bool> rememberFix(desktop::FieldAccess& access, const desktop::TextTarget& target,
                                    std::shared_ptr<Corrector> corrector, const std::vector<desktop::FieldEdit>& edits,
                                    std::optional<desktop::TextWriteError> failure);
  asio::awaitable<void> recordRun(const desktop::TextTarget& target, std::shared_ptr<Corrector> corrector,
                                  std::u16string after, int editCount);
  asio::awaitable<void> placeCaret(desktop::FieldAccess& access, const desktop::TextTarget& target,
                                   const std::vector<desktop::FieldEdit>& edits, const std::u16string& newText,
                                   desktop::TextRange range);
  asio::awaitable<void> setCaret(desktop::FieldAccess& access, platform::AccessibleElement element,
                                 std::int64_t location);
  asio::awaitable<void> showResult(desktop::FieldAccess& access, const std::vector<desktop::FieldEdit>& edits,
                                   const platform::AccessibleElement& element);
  void forgetFix();

  Services services_;
  EscapeMonitor escape_;

  platform::Observable<std::shared_ptr<Corrector>> corrector_;
  platform::Observable<bool> isRunning_{false};
  platform::Observable<bool> needsCancelButton_{false};
  platform::Observable<std::optional<std::u16string>> lastMessage_;
  platform::Observable<bool> canRevert_{false};
  platform::Observable<std::optional<Fix>> lastFix_;
  platform::Observable<bool> wasCancelled_{false};
  // The cancel key's presses in this run.
  std::uint32_t cancelKeyPresses_ = 0;
  platform::Observable<std::optional<platform::Task<std::vector<TextEdit>>>> work_;
};

}  // namespace quellmar
