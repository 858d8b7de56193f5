// A write into a field that a typist changes while it goes on: the field
// ends with the intended text, or the write stops without damage. With the
// typist's characters taken out, the field holds the text with some of the
// edits, each one whole (all of them when the write succeeded and the field
// refused no call), and what the user typed stays where the caret was: at
// the end.
//
// The field is the fake one; a change comes just before one of the writer's
// reads of the field (between a read and the write after it lies only a bus
// round trip on a desktop). Input: a byte of flags, the text's length and
// its letters, the number of edits and three bytes per edit (location,
// length, replacement), then two bytes per change (the read it comes before,
// and what it is: the user's key at the caret or another program's insertion).
//
// With slow answers a few of the calls to the field (by their place among
// all calls) are answered too late but done all the same, lost (never
// done), failed at once, or, for a read of the value, answered with what
// the read before it answered when only the writer changed the field since
// (input: their count, then two bytes each); the typist comes too when
// asked. A write that says the application took too long leaves the field
// as it was, the caret with it when no one typed and the field did not
// fail a call about the caret. One that says part of the write may be in
// the field needs an application that went unanswered, or failed a call,
// more than once, or another hand that changed the field (the edit to take
// back may hold its text), and holds whole edits and at most one edit's
// deletion. Whatever the write comes to, every character the typist or the
// other program put in stays, and an object another program owns by the
// time of the write is not written at all.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "desktop/FieldAccess.h"
#include "desktop/TextTarget.h"
#include "platform/accessibility/fake/FakeAccessibility.h"
#include "platform/concurrency/Task.h"
#include "platform/concurrency/fake/TestClock.h"
#include "platform/input/fake/FakeRawInputMonitor.h"
#include "platform/input/fake/FakeSyntheticKeys.h"
#include "platform/pasteboard/fake/FakePasteboard.h"
#include "platform/text/Utf.h"
#include "platform/util/CaseNames.h"
#include "platform/workspace/fake/FakeWorkspace.h"
#include "tests/fuzz/DroppedLines.h"

#include <asio/io_context.hpp>
#include <fmt/core.h>

using namespace quellmar;
using desktop::FieldEdit;
using desktop::TextRange;
using desktop::TextTarget;
using desktop::TextWriteError;
using desktop::TextWriteMethod;

namespace {

constexpr std::u16string_view letters = u"ab c";
const std::array<std::u16string, 5> replacements{u"", u"a", u"bc", u"cab", u"ya"};
constexpr char16_t typed = u'Q';     // the user's keys, at the caret
constexpr char16_t inserted = u'W';  // another program's, anywhere
constexpr pid_t editor = 42;

enum Flag : std::uint8_t {
  takesEdits = 1,        // "AXSelectedText" is settable
  takesValue = 2,        // "AXValue" is settable
  userSelection = 4,     // the corrected range is the user's selection
  refusesY = 8,          // takes deletions but no text holding 'y', as a filtering form field
  slowAnswers = 16,      // some calls answered too late, never, wrongly or with an error
  busyTypist = 32,       // the typist too, with slow answers or over a field that takes half an edit
  elsewhere = 64 | 128,  // both: the field's object belongs to another program by the time of the write
};

// What becomes of one call that goes wrong.
enum class Answer : std::uint8_t { lost, late, failed, stale };

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return next_ >= size_; }
  std::uint8_t next() { return empty() ? 0 : data_[next_++]; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t next_ = 0;
};

struct Change {
  int beforeRead;
  std::uint8_t what;
};

struct Fate {
  int call;  // among all calls to the field, from 0
  Answer answer;
};

std::u16string withEdits(std::u16string text, std::vector<FieldEdit> edits) {
  FieldEdit::sortByLocation(edits);
  for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit)
    text = *TextTarget::applyEdit(edit->replacement, text, edit->range);
  return text;
}

// The edits with `halved`'s replacement left out: the field between its
// deletion and its insertion.
std::vector<FieldEdit> withHalf(std::vector<FieldEdit> edits, const FieldEdit& halved) {
  edits.push_back({halved.range, u""});
  return edits;
}

bool overlaps(const FieldEdit& a, const FieldEdit& b) {
  return a.range.location == b.range.location ||
         (a.range.location < b.range.end() && b.range.location < a.range.end());
}

asio::awaitable<void> writeInto(desktop::FieldAccess& access, TextTarget::WriteRequest request,
                                std::optional<std::expected<TextWriteMethod, TextWriteError>>& result) {
  result = co_await TextTarget::write(access, std::move(request));
}

// Whether `field` is `original` with some of `edits`, each whole, or, when
// `withOneHalf`, also with one more edit's deletion only.
bool madeOfEdits(const std::u16string& field, const std::u16string& original, const std::vector<FieldEdit>& edits,
                 bool withOneHalf) {
  for (unsigned subset = 0; subset < (1u << edits.size()); ++subset) {
    std::vector<FieldEdit> some;
    for (std::size_t i = 0; i < edits.size(); ++i)
      if (subset & (1u << i)) some.push_back(edits[i]);
    if (field == withEdits(original, some)) return true;
    for (std::size_t i = 0; withOneHalf && i < edits.size(); ++i)
      if (!(subset & (1u << i)) && edits[i].range.length > 0 && field == withEdits(original, withHalf(some, edits[i])))
        return true;
  }
  return false;
}

// What the write was, what it did and what came of it.
struct Story {
  std::u16string original;
  std::u16string intended;
  std::string outcome;
  std::vector<std::string> events;  // fates met and changes made, by call
};

[[noreturn]] void damaged(const char* why, const Story& story, const std::u16string& field,
                          const std::vector<std::string>& calls) {
  std::fprintf(stderr, "%s\n  original: %s\n  intended: %s\n  field:    %s\n  outcome:  %s\n", why,
               text::toUtf8(story.original).c_str(), text::toUtf8(story.intended).c_str(),
               text::toUtf8(field).c_str(), story.outcome.c_str());
  for (const auto& event : story.events) std::fprintf(stderr, "  %s\n", event.c_str());
  for (std::size_t i = 0; i < calls.size(); ++i) std::fprintf(stderr, "  %3zu %s\n", i, calls[i].c_str());
  __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::setSystemLogSink(std::make_unique<platform::DroppedLines>());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  const std::uint8_t flags = in.next();
  const std::size_t length = 1 + in.next() % 24;
  std::u16string original;
  for (std::size_t i = 0; i < length; ++i) original.push_back(letters[in.next() % letters.size()]);
  const auto size16 = static_cast<std::int64_t>(original.size());

  TextRange range{0, size16};
  if (flags & userSelection) {
    const std::int64_t start = in.next() % (size16 + 1);
    range = {start, 1 + in.next() % std::max<std::int64_t>(size16 - start, 1)};
    if (range.end() > size16) return 0;
  }
  std::vector<FieldEdit> edits;
  for (int count = 1 + in.next() % 4; count > 0; --count) {
    const std::int64_t location = range.location + in.next() % (range.length + 1);
    const std::int64_t span = in.next() % (range.end() - location + 1);
    FieldEdit edit{{location, span}, replacements[in.next() % replacements.size()]};
    if (edit.range.length == 0 && edit.replacement.empty()) continue;
    // An insertion at the user's caret leaves the caret before it, so the
    // keys would not end the text.
    if (!(flags & userSelection) && edit.range.length == 0 && edit.range.location == size16) continue;
    if (std::ranges::none_of(edits, [&](const FieldEdit& other) { return overlaps(edit, other); }))
      edits.push_back(std::move(edit));
  }
  if (edits.empty()) return 0;
  std::vector<Fate> fates;
  if (flags & slowAnswers)
    for (int count = 1 + in.next() % 3; count > 0; --count) {
      const int call = in.next() % 40;
      fates.push_back({call, static_cast<Answer>(in.next() % 4)});
    }
  std::vector<Change> changes;
  while (!in.empty() && (!(flags & (refusesY | slowAnswers)) || (flags & busyTypist))) {
    const int beforeRead = in.next() % 48;
    changes.push_back({beforeRead, in.next()});
  }
  std::ranges::sort(changes, {}, &Change::beforeRead);

  asio::io_context io;
  platform::TestClock clock;
  platform::FakeAccessibility accessibility;
  platform::FakeWorkspace workspace;
  platform::FakePasteboard pasteboard;
  platform::FakeSyntheticKeys keys;
  platform::FakeRawInputMonitor input;
  desktop::FieldAccess access{accessibility, workspace, pasteboard, keys, input, clock, 100};
  const platform::AccessibleElement field{":1.7", "/field"};
  workspace.setFrontmost(platform::RunningApplication{editor, "org.example.Editor", 7});
  accessibility.setFocused(editor, field);
  accessibility.setOwner(field.application, (flags & elsewhere) == elsewhere ? editor + 1 : editor);

  platform::FakeNode& node = accessibility.node(field);
  node.attributes = {{"AXRole", u"AXTextField"},
                     {"AXValue", original},
                     {"AXSelectedTextRange", (flags & userSelection) ? range : TextRange{size16, 0}}};
  node.settable = {"AXSelectedTextRange"};
  if (flags & takesEdits) node.settable.insert("AXSelectedText");
  if (flags & takesValue) node.settable.insert("AXValue");
  const auto startingSelection = std::get<TextRange>(node.attributes["AXSelectedTextRange"]);
  const auto value = [&node] { return std::get<std::u16string>(node.attributes["AXValue"]); };
  const auto selection = [&node] { return std::get<TextRange>(node.attributes["AXSelectedTextRange"]); };
  // A new value leaves the caret at its end.
  node.onSet = [](platform::FakeNode& n, std::string_view name, const platform::AttributeValue& set) {
    n.attributes.insert_or_assign(std::string(name), set);
    if (name == "AXValue")
      n.attributes["AXSelectedTextRange"] =
          TextRange{static_cast<std::int64_t>(std::get<std::u16string>(set).size()), 0};
  };
  if (flags & refusesY) {
    node.onReplace = [](platform::FakeNode& n, TextRange at, const std::u16string& text) {
      platform::FakeAccessibility::replaceText(n, at, u"");
      if (text.find(u'y') == std::u16string::npos) platform::FakeAccessibility::replaceText(n, {at.location, 0}, text);
    };
  }
  keys.onPress([&](const platform::KeyChord& chord) {
    if (chord.character == U'a') node.attributes["AXSelectedTextRange"] = TextRange{0, static_cast<std::int64_t>(value().size())};
    if (chord.character == U'v' && !pasteboard.items.empty())
      platform::FakeAccessibility::replaceText(node, selection(), text::fromUtf8(pasteboard.items[0].begin()->second));
  });
  // Over a user's selection the user's keys would replace it: there only
  // another program changes the field.
  Story story{original, withEdits(original, edits), "none", {}};
  int reads = 0;
  std::size_t nextChange = 0;
  std::size_t typedCount = 0;
  std::size_t insertedCount = 0;
  bool staleAnswer = false;
  std::u16string lastAnswer = original;
  std::size_t changesAnswered = 0;  // the changes made when lastAnswer was read
  node.onRead = [&](std::string_view name) -> std::optional<platform::AttributeResult> {
    for (; nextChange < changes.size() && changes[nextChange].beforeRead == reads; ++nextChange) {
      const auto what = changes[nextChange].what;
      if (what % 2 == 0 && !(flags & userSelection)) {
        platform::FakeAccessibility::replaceText(node, selection(), std::u16string(1, typed));
        story.events.push_back(fmt::format("read {}: typed after call {}", reads, accessibility.calls().size()));
        ++typedCount;
      } else {
        const auto at = static_cast<std::int64_t>((what / 2) % (value().size() + 1));
        platform::FakeAccessibility::replaceText(node, {at, 0}, std::u16string(1, inserted));
        story.events.push_back(fmt::format("read {}: inserted at {} after call {}", reads, at, accessibility.calls().size()));
        ++insertedCount;
      }
    }
    ++reads;
    if (name != "AXValue") return std::nullopt;
    const auto answer = std::exchange(lastAnswer, value());
    // Stale only behind the writer's own calls: another hand's change just
    // before a read is the race between a read and the write after it.
    const bool othersChanged = std::exchange(changesAnswered, nextChange) != nextChange;
    if (std::exchange(staleAnswer, false) && !othersChanged) return answer;
    return std::nullopt;
  };

  accessibility.setClock(&clock);
  int unanswered = 0;
  int failed = 0;
  bool caretFailed = false;  // the writer could not read or set the caret
  bool refused = flags & refusesY;  // the field may have refused an edit
  node.fate = [&, calls = 0](std::string_view call) mutable -> std::optional<platform::FakeCallFate> {
    const int index = calls++;
    for (const auto& fate : fates) {
      if (fate.call != index) continue;
      constexpr std::array names{"lost", "late", "failed", "stale"};
      story.events.push_back(fmt::format("call {} ({}): {}", index, call, names[static_cast<std::size_t>(fate.answer)]));
      switch (fate.answer) {
        case Answer::lost: ++unanswered; return platform::FakeCallFate::lost;
        case Answer::late: ++unanswered; return platform::FakeCallFate::late;
        case Answer::failed:
          ++failed;
          refused = true;
          caretFailed = caretFailed || call.ends_with("AXSelectedTextRange");
          return platform::FakeCallFate::failed;
        case Answer::stale: staleAnswer = call == "get AXValue"; return std::nullopt;
      }
    }
    return std::nullopt;
  };

  const auto& intended = story.intended;
  const auto replacement =
      intended.substr(static_cast<std::size_t>(range.location),
                      intended.size() - static_cast<std::size_t>(size16 - range.length));
  TextTarget::WriteRequest request{edits, field, original, false, range, replacement, bool(flags & userSelection)};
  request.owner = editor;
  std::optional<std::expected<TextWriteMethod, TextWriteError>> result;
  auto task = platform::spawn(io.get_executor(), writeInto(access, std::move(request), result));
  for (int turn = 0; turn < 100000 && !task.isFinished(); ++turn) {
    io.restart();
    io.poll();
    if (!task.isFinished() && clock.sleeperCount() > 0) clock.advance(std::chrono::milliseconds(1));
  }
  const auto fault = [&](const char* why) { damaged(why, story, value(), accessibility.calls()); };
  if (!result) fault("the write never ended");
  story.outcome = *result ? std::string(rawValue(**result)) : std::string(rawValue(result->error().kind()));
  if (std::ranges::count(value(), typed) != static_cast<std::ptrdiff_t>(typedCount) ||
      std::ranges::count(value(), inserted) != static_cast<std::ptrdiff_t>(insertedCount))
    fault("the write took out what another hand put in");

  // The field without the typist's characters, which must end it (another
  // program's may lie anywhere).
  std::u16string left;
  for (const char16_t unit : value())
    if (unit != inserted) left.push_back(unit);
  const auto firstTyped = left.find(typed);
  if (firstTyped != std::u16string::npos) {
    if (left.find_first_not_of(typed, firstTyped) != std::u16string::npos)
      fault("the user's keys landed away from the caret");
    left.resize(firstTyped);
  }
  if ((flags & elsewhere) == elsewhere) {
    if (*result || left != original) fault("the write went into another program's object");
    return 0;
  }
  const auto failure = *result ? std::nullopt : std::optional(result->error().kind());
  if (failure == desktop::TextWriteErrorKind::timedOut) {
    if (left != original) fault("a write that timed out left the field changed");
    if (changes.empty() && !caretFailed && selection() != startingSelection)
      fault("a write that timed out left the caret moved");
    return 0;
  }
  const bool partly = failure == desktop::TextWriteErrorKind::partlyWritten;
  if (partly && unanswered + failed < 2 && typedCount + insertedCount == 0)
    fault("one late answer left part of the write");
  if (*result && !refused) {
    if (left != intended) fault("a successful write left other text");
    return 0;
  }
  if (!madeOfEdits(left, original, edits, partly))
    fault(partly ? "the field holds more than one edit's half" : "the field holds text no set of whole edits makes");
  return 0;
}
