/*
 * Corrects a text chunk by chunk and gathers edits in positions of the whole text, with notes on
 * what was kept, refused or left alone. For each chunk the coroutine checks the deadline, masks
 * protected parts, settles the language, asks the model and puts the protected parts back.
 * `ChunkRun` then compares the reply with the chunk and, with the guardrail on, drops the whole
 * reply or refuses single edits. Chunks are handled strictly one after another, so they can share
 * one `ChunkRun`.
 */
#include "pipeline/ChunkLoop.h"

#include <algorithm>
#include <utility>

#include "pipeline/ChunkRanges.h"
#include "pipeline/EditGuardrail.h"
#include "pipeline/ProtectedMask.h"
#include "pipeline/ProtectedRanges.h"
#include "pipeline/TextDiff.h"
#include "platform/concurrency/Cancellation.h"
#include "platform/log/Logger.h"
#include "platform/text/Characters.h"
#include "platform/text/Utf.h"

namespace quellmar {

namespace {

// Whether a letter of `text` lies outside every one of `ranges`. (The
// masked text cannot tell: its markers are letters themselves.)
bool holdsLetterOutside(std::u16string_view text, const std::vector<text::Range>& ranges) {
  for (const text::Range character : text::graphemeRanges(text)) {
    const bool isProtected = std::ranges::any_of(ranges, [&](text::Range r) { return r.overlaps(character); });
    if (!isProtected && text::isLetter(text::slice(text, character))) return true;
  }
  return false;
}

// What one run has found so far, and the checks of a chunk's reply.
class ChunkRun {
 public:
  // Keeps a view of the text and references to the settings and the detector, so all three must
  // outlive the run. The protected ranges are found once here, for the whole text.
  ChunkRun(std::u16string_view text, const LanguageSettingsMap& languages, const LanguageDetector& detector,
           bool appliesGuardrail)
      : text_(text),
        languages_(languages),
        detector_(detector),
        appliesGuardrail_(appliesGuardrail),
        protected_(protectedRanges(text)) {}

  void noteChunk(std::u16string_view chunkText, std::optional<std::u16string> after, CorrectionRefusal refusal) {
    result_.outcome.notes.push_back(
        CorrectionNote{.before = std::u16string(chunkText), .after = std::move(after), .refusal = refusal});
  }

  void addLanguage(CorrectionLanguage language) { result_.outcome.addLanguage(language); }

  // Turns one reply for the chunk at `chunk` into edits and notes.
  void handleReply(std::u16string candidate, text::Range chunk, CorrectionLanguage language) {
    const auto& log = platform::Logger::app();
    const std::u16string_view chunkText = text::slice(text_, chunk);
    // An unchanged chunk leaves neither an edit nor a note.
    if (candidate == chunkText) return;

    if (appliesGuardrail_) {
      // Read without a hint, so that the expected language cannot sway the reading. A reply with
      // no recognised language also differs from `language` and is dropped.
      const LanguageDetection replyReading = detector_.detect(candidate, std::nullopt);
      if (replyReading.notEnabled || replyReading.language != language) {
        log.info("Dropped a chunk whose language changed");
        noteChunk(chunkText, std::move(candidate), CorrectionRefusal::Kind::languageChanged);
        return;
      }
      if (EditGuardrail::isShouting(candidate, chunkText)) {
        // Empty when the capitals cannot be taken off, and then the whole reply is refused.
        // Otherwise the lowered text replaces the reply and goes through the checks below like any
        // other.
        auto lowered = EditGuardrail::removingCapitals(candidate, chunkText, language);
        if (!lowered) {
          log.info("Dropped a chunk the model returned in capitals");
          noteChunk(chunkText, std::move(candidate), CorrectionRefusal::Kind::shouting);
          return;
        }
        log.info("Took the capitals off a reply and kept what it fixed");
        candidate = std::move(*lowered);
      }
    }

    // Chunk boundaries are character boundaries of the text, so a range of
    // the chunk moves onto the text by the chunk's start alone.
    std::vector<TextEdit> chunkEdits = TextDiff::edits(chunkText, candidate);
    // In a chunk starting at 40, an edit of 3 to 6 becomes 43 to 46. This has to come before the
    // review and the notes, which both read the ranges against the whole text.
    for (TextEdit& edit : chunkEdits) edit.range = {edit.range.start + chunk.start, edit.range.end + chunk.start};

    // Without the guardrail no rule, protected range or count is consulted: every difference
    // becomes an edit.
    if (!appliesGuardrail_) {
      for (TextEdit& edit : chunkEdits) keep(std::move(edit));
      return;
    }
    const auto settings = languages_.find(language);
    const RuleSet& allowed = settings != languages_.end() ? settings->second.allowedRules : defaultRules(language);
    EditGuardrail::Review review = EditGuardrail::review(chunkEdits, text_, allowed, protected_, language);
    // Weighs the reply as a whole: 2 accepted edits against a count of 3 drop it, the 2 good ones
    // included, while 3 against 3 let it pass. `ssize` keeps the comparison signed.
    if (std::ssize(review.accepted) < review.noCorrectionCount) {
      log.info("Dropped a chunk the model rewrote rather than corrected");
      noteChunk(chunkText, std::move(candidate), CorrectionRefusal::Kind::rewrite);
      return;
    }
    for (TextEdit& edit : review.accepted) keep(std::move(edit));
    // Refused edits end up only in the notes. They follow the accepted ones, so a chunk's notes
    // need not be in text order.
    for (const EditGuardrail::Refusal& refusal : review.refusals) noteEdit(refusal.edit, refusal.reason);
  }

  // Moves the result out, so it can be called only on a run that is being given up, as the last
  // step.
  ChunkLoopResult finish() && { return std::move(result_); }

  // The protected ranges of the whole text.
  const std::vector<text::Range>& textProtected() const { return protected_; }

 private:
  void keep(TextEdit edit) {
    // Noted before the edit is moved away, as the note copies its replacement.
    noteEdit(edit, std::nullopt);
    result_.edits.push_back(std::move(edit));
  }

  // No refusal means the edit was kept. For a pure insertion the range is empty, and so is
  // `before`.
  void noteEdit(const TextEdit& edit, std::optional<CorrectionRefusal> refusal) {
    result_.outcome.notes.push_back(CorrectionNote{.before = std::u16string(text::slice(text_, edit.range)),
                                                   .after = edit.replacement,
                                                   .refusal = refusal});
  }

  std::u16string_view text_;
  const LanguageSettingsMap& languages_;
  const LanguageDetector& detector_;
  bool appliesGuardrail_;
  std::vector<text::Range> protected_;
  ChunkLoopResult result_;
};

std::string readingName(std::optional<CorrectionLanguage> language) {
  return language ? std::string(rawValue(*language)) : std::string("nothing known");
}

}  // namespace

// Text, settings and detector are taken by value: the coroutine's frame then owns them across
// every suspension, and the references held by `ChunkRun` stay valid.
asio::awaitable<ChunkLoopResult> correctInChunks(std::u16string text, LanguageSettingsMap languages,
                                                 LanguageDetector detector, bool appliesGuardrail,
                                                 std::optional<CorrectionDeadline> deadline, AskModel askModel) {
  const auto& log = platform::Logger::app();
  ChunkRun run(text, languages, detector, appliesGuardrail);
  const LanguageDetection textReading = detector.detect(text, std::nullopt);
  // A language that is not enabled is no use as a hint, so the chunks are then read without one.
  const std::optional<CorrectionLanguage> hint = textReading.notEnabled ? std::nullopt : textReading.language;

  for (const text::Range chunk : chunkRanges(text)) {
    co_await platform::checkCancellation();
    const std::u16string chunkText(text::slice(text, chunk));
    // Edits found so far are still returned. Only the first chunk left over gets a note, which
    // stands for the rest of the text.
    if (deadline && deadline->hasPassed()) {
      log.info("Out of time, leaving the rest of the field alone");
      run.noteChunk(chunkText, std::nullopt, CorrectionRefusal::Kind::outOfTime);
      break;
    }
    // A chunk that is the whole text holds the text's protected ranges and
    // reads as the text did: the hint is that reading.
    const bool wholeText = chunk == text::Range{0, text.size()};
    // The ranges must count from the chunk's start, as the masking works on the chunk alone. The
    // whole text's ranges fit only because that chunk starts at 0.
    const std::vector<text::Range> chunkProtected = wholeText ? run.textProtected() : protectedRanges(chunkText);
    // A chunk such as "12 + 34", or one that is protected throughout, has nothing to correct and
    // is passed over without a note or a question to the model.
    if (!holdsLetterOutside(chunkText, chunkProtected)) continue;
    MaskedChunk masked = maskProtected(chunkText, chunkProtected);

    const LanguageDetection reading = wholeText ? textReading : detector.detect(chunkText, hint);
    if (reading.notEnabled) {
      log.info("Skipped a chunk read as {}, which is not enabled", readingName(reading.language));
      run.noteChunk(chunkText, std::nullopt, CorrectionRefusal::languageNotCorrected(reading.language));
      continue;
    }
    const CorrectionLanguage language = *reading.language;
    // Recorded before the model is asked, so the language counts even if no reply comes back.
    run.addLanguage(language);
    const bool startsText = chunk.start == 0;

    // Only the masked text is moved away; the protected texts and markers are still needed to
    // restore the reply.
    auto asking = askModel(std::move(masked.text), language, startsText);
    const std::optional<std::u16string> reply = co_await std::move(asking);
    // Empty in two cases, which are treated alike from here on: the model gave no reply, or its
    // reply could not be unmasked.
    std::optional<std::u16string> restored =
        reply ? unmaskProtected(*reply, masked.protectedTexts, masked.markers) : std::nullopt;
    if (restored) {
      run.handleReply(std::move(*restored), chunk, language);
      continue;
    }
    // A second try makes sense only if the first one had markers to lose and there is time left.
    // Otherwise it would repeat the same question or overrun the deadline.
    if (masked.protectedTexts.empty() || (deadline && deadline->hasPassed())) {
      run.noteChunk(chunkText, std::nullopt, CorrectionRefusal::Kind::modelDeclined);
      continue;
    }
    log.info("A marker did not survive, asking again without them");
    // This time the model sees the protected parts as they are and may change them. With the
    // guardrail on, `handleReply` passes the protected ranges to the review of its edits.
    auto askingPlain = askModel(chunkText, language, startsText);
    std::optional<std::u16string> plainReply = co_await std::move(askingPlain);
    if (plainReply) {
      run.handleReply(std::move(*plainReply), chunk, language);
    } else {
      run.noteChunk(chunkText, std::nullopt, CorrectionRefusal::Kind::modelDeclined);
    }
  }

  ChunkLoopResult result = std::move(run).finish();
  log.info("Found {} edits", result.edits.size());
  co_return result;
}

}  // namespace quellmar
