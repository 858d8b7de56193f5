/*
 * Times one call of the edit guardrail on a fixed English chunk and its corrected reply. The
 * edits, the protected ranges and the English rule set are worked out once before the loop, so the
 * reported microseconds cover the review alone and not the diff. A check of the sample's size
 * stands between that setup and the timed loop.
 */
#include <benchmark/benchmark.h>

#include <stdexcept>

#include "pipeline/CorrectionLanguage.h"
#include "pipeline/EditGuardrail.h"
#include "pipeline/ProtectedRanges.h"
#include "pipeline/TextDiff.h"
#include "platform/text/Graphemes.h"

namespace {

using namespace quellmar;

// A 600-character chunk and a reply with 15 changes: eleven typos, two
// commas, a sentence capital and one reworded word.
constexpr std::u16string_view kChunk =
    u"hi team, i wnated to give you a qiuck update on the projcet before teh meeting on friday. we finsihed "
    u"the first round of tesitng last week and the reuslts look good overall, althoguh there are still a few "
    u"porblems with the import screens that we need to fix. the new layout is much eaiser to use and most "
    u"people who tried it said they liked it a lot. however the export funtcion is still very slow when the "
    u"files are large, so we will spend some time on that next week. i also talked to the design team about "
    u"the colours and they agreed to send us new sets by thursday. let me know if you have notes.";
// Each difference from kChunk counts towards the 15 edits that the benchmark checks for, so a
// change to either text must keep that number, or the check must change with it.
constexpr std::u16string_view kReply =
    u"Hi team, i wanted to give you a quick update on the project before the meeting on friday. we finished "
    u"the first round of testing last week, and the results look good overall, although there are still a few "
    u"problems with the import screens that we need to fix. the new layout is much easier to use and most "
    u"people who tried it said they enjoyed it a lot. however, the export function is still very slow when the "
    u"files are large, so we will spend some time on that next week. i also talked to the design team about "
    u"the colours and they agreed to send us new sets by thursday. let me know if you have notes.";

void Review600CharacterChunk(benchmark::State& state) {
  const std::vector<TextEdit> edits = TextDiff::edits(kChunk, kReply);
  // The call needs its namespace: the new vector has the same name and is already in scope in its
  // own initializer, where it would hide the function.
  const std::vector<text::Range> protectedRanges = quellmar::protectedRanges(kChunk);
  // Results are comparable between runs only while the input stays the same size, so a changed
  // text or a diff that groups edits differently throws here instead of giving a figure for other
  // work.
  if (text::graphemeCount(kChunk) != 600 || edits.size() != 15)
    throw std::logic_error("the chunk must have 600 characters and 15 edits");
  const RuleSet& allowed = defaultRules(CorrectionLanguage::english);
  for (auto _ : state) {
    EditGuardrail::Review result =
        EditGuardrail::review(edits, kChunk, allowed, protectedRanges, CorrectionLanguage::english);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(Review600CharacterChunk)->Unit(benchmark::kMicrosecond);

}  // namespace
