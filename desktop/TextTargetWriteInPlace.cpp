// The edits written one by one at their own offsets, each deletion and
// insertion sent apart, answered and read back before the next call; a
// call the application does not answer in time ends the write with the
// field put back as the write found it.
#include "desktop/FieldSettling.h"
#include "desktop/InsertedText.h"
#include "desktop/TextTarget.h"

#include "platform/log/Logger.h"

// g++ 12 takes asio's frame allocator (aligned_alloc, then its own
// operator delete) for a mismatch in coroutines with many suspensions.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace quellmar::desktop {

namespace {

using platform::isUnanswered;

// What became of one edit.
enum class EditOutcome {
  applied,
  ignored,     // the field holds what it held before the edit
  changed,     // the field holds something else: another hand changed it
  unanswered,  // a call went unanswered in time: the field may hold anything the edit makes
};

// A session to put the field back on: the application answered again.
struct Answering {
  std::unique_ptr<AccessibilitySession> session;
  std::u16string value;
};

// The least putting a field back may take, on sessions of its own (the
// run's own time may be spent by then): taking the edits back may take
// as long again as writing them did.
constexpr std::chrono::milliseconds restoreLimit = 2 * platform::Accessibility::messagingTimeout;

// A read that failed so: the field may hold anything, and may be read
// again (an error answer tells as little as none).
bool tellsNothing(const platform::AccessibilityError& error) {
  return isUnanswered(error) || error.kind() == platform::AccessibilityErrorKind::failed;
}

// What a field that was not seen to become what a step made holds once
// more: what the step made after all, what it held before the step (the
// step was ignored), something else (`value` says what), or nothing that
// can be read (`unanswered`).
struct Settled {
  EditOutcome outcome;
  std::optional<std::u16string> value;
};

asio::awaitable<Settled> settledOutcome(AccessibilitySession& session, const AccessibleElement& element,
                                        const std::u16string& before, const std::u16string& after) {
  auto now = co_await TextTarget::readValue(session, element);
  if (!now) co_return Settled{tellsNothing(now.error()) ? EditOutcome::unanswered : EditOutcome::changed, std::nullopt};
  const auto outcome =
      *now == after ? EditOutcome::applied : (*now == before ? EditOutcome::ignored : EditOutcome::changed);
  co_return Settled{outcome, std::move(*now)};
}

// `from` with one stretch changed by another hand (typing over a
// selection): the stretch of `from` it replaced, and how much longer `now`
// is.
struct Stretch {
  std::size_t start;
  std::size_t end;
  std::int64_t growth;
};

Stretch changedStretch(std::u16string_view from, std::u16string_view now) {
  const auto shorter = std::min(from.size(), now.size());
  std::size_t prefix = 0;
  while (prefix < shorter && from[prefix] == now[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < shorter - prefix && from[from.size() - 1 - suffix] == now[now.size() - 1 - suffix]) ++suffix;
  return {prefix, from.size() - suffix, static_cast<std::int64_t>(now.size()) - static_cast<std::int64_t>(from.size())};
}

// Where the insertion of an edit goes in a field that other hands changed
// once its deletion was sent (`before` as it was, `deleted` what the
// deletion makes of it); none when the field still holds the text the
// deletion was to take, or the change reaches over the place.
std::optional<std::int64_t> placeOfInsertion(const std::u16string& before, const std::u16string& deleted,
                                             const std::u16string& now, TextRange range) {
  if (holdsWithInsertions(before, now)) return std::nullopt;
  // Before what was typed at the place: the caret sat there.
  if (const auto place = rangeAfterInsertions(deleted, now, {range.location, 0})) return place->location;
  const auto location = static_cast<std::size_t>(range.location);
  const auto taken = changedStretch(deleted, now);
  std::optional<std::int64_t> place;
  if (taken.start >= location) {
    place = range.location;
  } else if (taken.end <= location) {
    place = range.location + taken.growth;
  } else {
    return std::nullopt;
  }
  // The smaller change of the two tells whether the deletion was taken.
  const auto kept = changedStretch(before, now);
  const bool keeps = kept.start >= static_cast<std::size_t>(range.end()) || kept.end <= location;
  if (keeps && kept.end - kept.start <= taken.end - taken.start) return std::nullopt;
  return place;
}

// The insertion of `text` at `place` of a field seen to hold `now`,
// answered and seen in the field. When the field refuses it, what the
// edit's deletion took (`taken`) goes back there, after what other hands
// inserted meanwhile, so that no half of the edit is left.
asio::awaitable<EditOutcome> insertOrPutBack(FieldAccess& access, AccessibilitySession& session,
                                             const AccessibleElement& element, std::int64_t place,
                                             const std::u16string& text, const std::u16string& now,
                                             const std::u16string& taken) {
  const auto after = *TextTarget::applyEdit(text, now, {place, 0});
  const auto answer = co_await session.replaceText(element, {place, 0}, text);
  if (!answer && isUnanswered(answer.error())) co_return EditOutcome::unanswered;
  if (co_await waitForValue(session, access.clock, after, element)) co_return EditOutcome::applied;
  const auto settled = co_await settledOutcome(session, element, now, after);
  const bool refused = settled.outcome == EditOutcome::ignored ||
                       (settled.outcome == EditOutcome::changed && settled.value &&
                        !holdsWithInsertions(after, *settled.value) && holdsWithInsertions(now, *settled.value));
  if (!refused || taken.empty()) co_return settled.outcome;
  const auto back = *rangeAfterInsertions(now, *settled.value, {place, 0});
  const auto restoring = co_await session.replaceText(element, back, taken);
  if (!restoring && isUnanswered(restoring.error())) co_return EditOutcome::unanswered;
  const auto restored = *TextTarget::applyEdit(taken, *settled.value, back);
  if (co_await waitForValue(session, access.clock, restored, element)) co_return EditOutcome::ignored;
  // Left holding half of the edit: putting it back is tried once more.
  platform::Logger::app().error("Could not put back the text of an edit the field took only half of");
  co_return EditOutcome::unanswered;
}

// One edit into a field seen to hold `before`: the deletion, then the
// insertion, each answered and seen in the field before the next call. A
// field that takes the deletion and refuses the insertion gets the deleted
// text back; one another hand changes between the two gets the insertion
// where the change moved its place (the edit then is whole, and the field
// `changed`), never half an edit.
asio::awaitable<EditOutcome> writeEdit(FieldAccess& access, AccessibilitySession& session,
                                       const AccessibleElement& element, const FieldEdit& edit,
                                       const std::u16string& before, const std::u16string& after) {
  const bool deletes = edit.range.length > 0;
  const bool inserts = !edit.replacement.empty();
  std::u16string now = before;
  std::int64_t place = edit.range.location;
  bool changedMeanwhile = false;
  if (deletes) {
    const auto deleted = inserts ? *TextTarget::applyEdit(u"", before, edit.range) : after;
    const auto answer = co_await session.replaceText(element, edit.range, u"");
    if (!answer && isUnanswered(answer.error())) co_return EditOutcome::unanswered;
    now = deleted;
    if (!co_await waitForValue(session, access.clock, deleted, element)) {
      const auto settled = co_await settledOutcome(session, element, before, deleted);
      if (settled.outcome == EditOutcome::changed && inserts && settled.value) {
        // Typed into, or changed by another program, once the deletion was in.
        const auto moved = placeOfInsertion(before, deleted, *settled.value, edit.range);
        if (!moved) co_return EditOutcome::changed;
        now = *settled.value;
        place = *moved;
        changedMeanwhile = true;
      } else if (settled.outcome != EditOutcome::applied) {
        co_return settled.outcome;
      }
    }
    if (!inserts) co_return EditOutcome::applied;
  }
  const auto taken = before.substr(static_cast<std::size_t>(edit.range.location),
                                   static_cast<std::size_t>(edit.range.length));
  const auto outcome = co_await insertOrPutBack(access, session, element, place, edit.replacement, now, taken);
  co_return changedMeanwhile && outcome != EditOutcome::unanswered ? EditOutcome::changed : outcome;
}

// The field's value once its application answers again, on sessions of
// their own (a session gives up on an application that let a call time
// out) whose calls take what is left of `budget`: read twice alike, since
// an application that was slow may answer once with what it held before.
// None when it does not answer within the budget, or is gone.
asio::awaitable<std::optional<Answering>> onceAnswering(FieldAccess& access, const AccessibleElement& element,
                                                        const std::shared_ptr<platform::CallBudget>& budget) {
  // Also bounded in tries: a call may fail at once without taking time.
  for (int tries = 0; tries < 8 && !budget->isSpent(); ++tries) {
    auto session = access.accessibility.session(platform::Accessibility::messagingTimeout, budget);
    auto value = co_await TextTarget::readValue(*session, element);
    if (!value && !tellsNothing(value.error())) co_return std::nullopt;
    if (!value) continue;
    if (co_await TextTarget::readValue(*session, element) == value)
      co_return Answering{std::move(session), std::move(*value)};
  }
  co_return std::nullopt;
}

// What the field held along the write: `states[0]` as the write found it,
// then after each edit written, the last one the edit whose call went
// unanswered (if any). `halves[i]` is what the field holds between
// `states[i]` and `states[i + 1]` when the edit deletes and inserts: the
// deletion alone, as it is when taking the edit back.
struct WriteStates {
  std::vector<std::u16string> states;
  std::vector<std::optional<std::u16string>> halves;
  std::vector<FieldEdit> edits;  // edits[i] makes states[i + 1] of states[i]

  // How far along the field is: 2i for states[i], 2i + 1 for halves[i],
  // `exact` unless other hands inserted text into it. The earliest that
  // matches exactly, else the one that takes the least inserted text to
  // match (the write's own insertions are no one else's), the earliest of
  // those.
  struct Position {
    std::size_t at;
    bool exact;
  };
  std::optional<Position> locate(const std::u16string& value) const {
    std::optional<Position> found;
    std::size_t longest = 0;
    for (std::size_t at = 0; at < 2 * states.size() - 1; ++at) {
      const auto* held = text(at);
      if (!held) continue;
      if (*held == value) return Position{at, true};
      if ((!found || held->size() > longest) && holdsWithInsertions(*held, value)) {
        found = Position{at, false};
        longest = held->size();
      }
    }
    return found;
  }
  // The text at `at` of `locate`; none for an edit with no deletion to halve it.
  const std::u16string* text(std::size_t at) const {
    if (at % 2 == 0) return &states[at / 2];
    return halves[at / 2] ? &*halves[at / 2] : nullptr;
  }
};

// Puts the field back as the write found it after a call went unanswered,
// taking the edits out the last first, the user's selection with it. The
// field is read on a session that answers, then taken a step back at a
// time; an unanswered step is found out by reading again. Text other
// hands inserted meanwhile stays, and a step back goes around it. `timedOut`
// when the field is back, `partlyWritten` when it may not be, `diverged`
// when another hand changed it in some other way (it is then left alone).
asio::awaitable<TextWriteError> putBack(FieldAccess& access, const AccessibleElement& element,
                                        const WriteStates& states, std::optional<TextRange> userSelection,
                                        platform::Clock::Instant writeStart) {
  const auto& log = platform::Logger::app();
  // Taking the edits back may take as long again as writing them did.
  const auto budget = std::make_shared<platform::CallBudget>(
      access.clock,
      std::max<platform::Clock::Duration>(restoreLimit, access.clock.now() - writeStart + restoreLimit / 2));
  const auto giveUp = [&](const char* why) {
    log.error("{}", why);
    return TextWriteError(TextWriteErrorKind::partlyWritten);
  };
  const auto putBackDone = [&] {
    log.info("Put the field back as it was, its application having answered too late");
    return TextWriteError(TextWriteErrorKind::timedOut);
  };
  // Nothing was sent: the field is as the write found it.
  if (states.edits.empty()) co_return putBackDone();
  std::optional<std::size_t> refusedAt;
  for (int steps = 0; steps < 4 * static_cast<int>(states.states.size()) + 8; ++steps) {
    auto answering = co_await onceAnswering(access, element, budget);
    if (!answering) co_return giveUp("The field's application stopped answering mid-write");
    auto& session = *answering->session;
    const auto& value = answering->value;
    const auto position = states.locate(value);
    if (!position) {
      log.error("A field changed unexpectedly mid-write, stopping");
      co_return TextWriteError(TextWriteErrorKind::diverged);
    }
    const auto at = position->at;
    if (at == 0) {
      // Where the user typed the caret went with the typing.
      if (!userSelection || !position->exact) co_return putBackDone();
      co_await session.setAttribute(element, "AXSelectedTextRange", *userSelection);
      const auto selection = co_await session.attribute(element, "AXSelectedTextRange");
      if (!selection && isUnanswered(selection.error())) continue;  // read again, and set again
      if (!selection || *selection != platform::AttributeValue(*userSelection))
        log.info("The field kept the caret where the write left it");
      co_return putBackDone();
    }
    if (refusedAt == at) co_return giveUp("Could not take back the edits written before the field's application "
                                           "stopped answering");
    // One step back: from a whole edit to the text before it, or from an
    // edit's deletion to the text before it.
    const auto index = (at - 1) / 2;
    const auto& edit = states.edits[index];
    const auto replaced = states.states[index].substr(static_cast<std::size_t>(edit.range.location),
                                                      static_cast<std::size_t>(edit.range.length));
    const bool whole = at % 2 == 0;
    const TextRange taken{edit.range.location, whole ? static_cast<std::int64_t>(edit.replacement.size()) : 0};
    const auto range = rangeAfterInsertions(*states.text(at), value, taken);
    const auto stepBack = range ? TextTarget::applyEdit(replaced, value, *range) : std::nullopt;
    if (!stepBack) co_return giveUp("Could not take back an edit another hand typed into");
    const FieldEdit back{*range, replaced};
    const auto outcome = co_await writeEdit(access, session, element, back, value, *stepBack);
    if (outcome == EditOutcome::ignored) refusedAt = at;
  }
  co_return giveUp("The field's application stopped answering mid-write");
}

// Puts the user's selection back at `selection` when the field holds
// exactly `written`, the text the write made: in one changed meanwhile the
// user's caret went elsewhere.
asio::awaitable<void> keepSelection(AccessibilitySession& session, const AccessibleElement& element,
                                    TextRange selection, const std::u16string& written) {
  const auto now = co_await TextTarget::rangeAttribute(session, "AXSelectedTextRange", element);
  if (now == selection) co_return;
  const auto value = co_await TextTarget::readValue(session, element);
  if (value == written) co_await session.setAttribute(element, "AXSelectedTextRange", selection);
}

}  // namespace

asio::awaitable<std::expected<std::optional<std::int64_t>, TextWriteError>> TextTarget::writeInPlace(
    FieldAccess& access, AccessibilitySession& session, std::vector<FieldEdit> edits,
    const AccessibleElement& element, const std::u16string& expected, const std::function<bool()>& isCancelled) {
  const auto& log = platform::Logger::app();
  const auto started = access.clock.now();
  FieldEdit::sortByLocation(edits);
  WriteStates states{{expected}, {}, {}};
  // Where the user's keys go, moved along with the text around it.
  const auto startingSelection = co_await rangeAttribute(session, "AXSelectedTextRange", element);
  auto userSelection = startingSelection;
  const auto changedUnexpectedly = [&log] {
    log.error("A field changed unexpectedly mid-write, stopping");
    return unexpectedCase(TextWriteErrorKind::diverged);
  };
  const auto applied = [&]() -> std::expected<std::optional<std::int64_t>, TextWriteError> {
    if (states.edits.empty()) return std::nullopt;
    return static_cast<std::int64_t>(states.edits.size());
  };
  for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
    // Once an edit is in, the write goes to its end: half a correction
    // would be worse than a late cancel.
    if (states.edits.empty() && isCancelled()) co_return unexpectedCase(TextWriteErrorKind::cancelled);
    const auto& current = states.states.back();
    auto next = applyEdit(edit->replacement, current, edit->range);
    if (!next) {
      log.error("Skipped an edit whose range does not fit the field");
      continue;
    }
    // The edit's offsets hold only for the text they came from.
    const auto now = co_await readValue(session, element);
    if (!now && isUnanswered(now.error()))
      co_return std::unexpected(co_await putBack(access, element, states, startingSelection, started));
    if (!now || *now != current) co_return changedUnexpectedly();
    const bool halves = edit->range.length > 0 && !edit->replacement.empty();
    auto half = halves ? applyEdit(u"", current, edit->range) : std::nullopt;
    const auto outcome = co_await writeEdit(access, session, element, *edit, current, *next);
    if (outcome == EditOutcome::ignored) {
      if (!states.edits.empty()) log.info("Field stopped accepting edits after {}", states.edits.size());
      // Putting the refused edit's text back may have moved the caret.
      if (userSelection) co_await keepSelection(session, element, *userSelection, states.states.back());
      co_return applied();
    }
    if (outcome == EditOutcome::changed) co_return changedUnexpectedly();
    states.halves.push_back(std::move(half));
    states.states.push_back(std::move(*next));
    states.edits.push_back(*edit);
    // The field may hold anything the edit makes.
    if (outcome == EditOutcome::unanswered)
      co_return std::unexpected(co_await putBack(access, element, states, startingSelection, started));
    if (userSelection) {
      // GTK 3 entries put the caret after an insertion.
      const auto start = FieldEdit::mapOffset(userSelection->location, {*edit});
      userSelection = TextRange{start, FieldEdit::mapOffset(userSelection->end(), {*edit}) - start};
      co_await keepSelection(session, element, *userSelection, states.states.back());
    }
  }
  co_return applied();
}

}  // namespace quellmar::desktop
