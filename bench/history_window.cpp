// The history window's cost on the main thread: from show() to the first
// paint of its list, and from a recorded correction to the next paint.
// Needs an X display with a window manager: run it inside
// tests/support/desktop-session.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "WindowBenchmarks.h"
#include "PaintWatch.h"
#include "history/CorrectionHistory.h"
#include "history/ui/HistoryWindowController.h"
#include "platform/spell/fake/FakeSpellChecker.h"

namespace {

using quellmar::CorrectionHistory;
using quellmar::CorrectionLanguage;
using quellmar::history_ui::HistoryWindowController;

// A text of `units` UTF-16 units of prose with a typo every few words.
std::u16string prose(std::size_t units, bool corrected) {
  // The words add up to 31 units in both variants, since "teh " is as long as "the ". The
  // uncorrected and corrected texts therefore stay aligned and differ only in the third word of
  // each round.
  const std::u16string words[] = {u"the ", u"notes ", corrected ? u"the " : u"teh ", u"plan ", u"works ", u"well. "};
  std::u16string text;
  for (std::size_t i = 0; text.size() < units; ++i) text += words[i % std::size(words)];
  // The loop stops at or past the wanted length, so the last word may be cut. For 300 units, nine
  // rounds give 279, five more words reach 304, and the cut leaves "wo" of "works ".
  text.resize(units);
  return text;
}

CorrectionHistory::Entry entry(std::size_t units) {
  CorrectionHistory::Entry made{.date = std::chrono::system_clock::now(),
                                .bundleID = "org.example.Mail",
                                .before = prose(units, false),
                                .after = prose(units, true),
                                .editCount = 3,
                                .models = {"Apple on-device"}};
  // The languages and notes are the same for each entry and don't depend on the text, so a larger
  // `units` lengthens only the two texts. The third note carries a refusal, so both kinds of note
  // are present.
  made.outcome.languages = {CorrectionLanguage::english};
  made.outcome.notes = {{.before = u"teh", .after = u"the"},
                        {.before = u"wrod", .after = u"word"},
                        {.before = u"plna", .after = u"plan", .refusal = quellmar::CorrectionRefusal::Kind::shouting}};
  return made;
}

// Records as many entries as the history's capacity, so both benchmarks start from a full history.
void fill(CorrectionHistory& history, std::size_t units) {
  history.setRetention(quellmar::HistoryRetention::untilQuit);
  for (std::size_t i = 0; i < CorrectionHistory::capacity; ++i) history.record(entry(units));
}

void showToFirstPaint(benchmark::State& state) {
  const auto units = static_cast<std::size_t>(state.range(0));
  quellmar::platform::FakeSpellChecker spell;
  // The fake and its override are declared before the history and the controllers, so they are
  // destroyed after them.
  quellmar::platform::SharedSpellCheckerOverride useFake{spell};
  CorrectionHistory history;
  fill(history, units);
  PaintWatch watch;
  for (auto _ : state) {
    // A new controller for each iteration makes each show() a first one. It is built before the
    // timer starts and destroyed after the time is stored, so neither is counted.
    auto controller = std::make_unique<HistoryWindowController>(history, [] {}, [] { return std::string("model"); });
    QElapsedTimer timer;
    timer.start();
    controller->show();
    untilPainted(watch);
    // The benchmark wants seconds and the timer gives nanoseconds: 12,000,000 ns becomes 0.012 s.
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
  }
  // The 50 is plain text, while fill() goes by the capacity constant, so a change there needs one
  // here too.
  state.SetLabel("50 entries of " + std::to_string(units) + " characters, three notes");
}
BENCHMARK(showToFirstPaint)->Arg(300)->Arg(8000)->UseManualTime()->Unit(benchmark::kMillisecond);

void recordedCorrectionToNextPaint(benchmark::State& state) {
  quellmar::platform::FakeSpellChecker spell;
  quellmar::platform::SharedSpellCheckerOverride useFake{spell};
  CorrectionHistory history;
  fill(history, 300);
  HistoryWindowController controller(history, [] {}, [] { return std::string("model"); });
  PaintWatch watch;
  controller.show();
  // Waits for the opening paint before the loop, so that the first iteration doesn't include the
  // cost of showing the window.
  untilPainted(watch);
  for (auto _ : state) {
    // Built before the timer starts, so making the strings isn't counted, and then moved into
    // record() so that the call itself needs no copy of them.
    CorrectionHistory::Entry next = entry(300);
    QElapsedTimer timer;
    timer.start();
    history.record(std::move(next));
    untilPainted(watch);
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
  }
  state.SetLabel("while 50 rows show");
}
// Manual time makes the benchmark use the values given to SetIterationTime(), which leave out the
// building of each entry.
BENCHMARK(recordedCorrectionToNextPaint)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runWindowBenchmarks(argc, argv); }
