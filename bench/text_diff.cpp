#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/TextDiff.h"

// Heap use of the code under measurement: every allocation is counted, so a
// benchmark can report the peak, matching table included.
namespace {
std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};

void* allocate(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (!block) throw std::bad_alloc();
  const std::size_t usable = malloc_usable_size(block);
  const std::size_t live = liveBytes.fetch_add(usable, std::memory_order_relaxed) + usable;
  std::size_t peak = peakBytes.load(std::memory_order_relaxed);
  while (live > peak && !peakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
  return block;
}

void release(void* block) {
  if (!block) return;
  liveBytes.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
  std::free(block);
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }

namespace {

using quellmar::TextDiff::edits;

constexpr std::array<std::u16string_view, 24> kWords{
    u"the",   u"meeting", u"will",    u"start", u"at",       u"nine",   u"tomorrow", u"and",
    u"we",    u"should",  u"discuss", u"every", u"open",     u"question", u"about",  u"budget",
    u"plans", u"before",  u"lunch",   u"since", u"everyone", u"has",    u"other",    u"appointments"};

// Plain prose of `characters` characters: words, spaces and now and then a comma or full stop.
std::u16string prose(std::size_t characters) {
  std::u16string text;
  for (std::size_t n = 0; text.size() < characters; ++n) {
    if (!text.empty()) text += n % 11 == 0 ? u". " : n % 7 == 0 ? u", " : u" ";
    text += kWords[(n * 7 + n / 5) % kWords.size()];
  }
  text.resize(characters);
  return text;
}

// `text` with `count` typos spread evenly: two neighbouring letters swapped,
// or every third one a word doubled.
std::u16string withTypos(std::u16string text, std::size_t count) {
  const std::size_t step = text.size() / (count + 1);
  for (std::size_t k = 1; k <= count; ++k) {
    std::size_t at = k * step;
    while (at + 2 < text.size() && !(std::isalpha(text[at]) && std::isalpha(text[at + 1]))) ++at;
    if (k % 3 == 0) {
      text.insert(at, u"very ");
    } else {
      std::swap(text[at], text[at + 1]);
    }
  }
  return text;
}

void reportHeap(benchmark::State& state, std::u16string_view from, std::u16string_view to) {
  const std::size_t baseline = liveBytes.load();
  peakBytes.store(baseline);
  benchmark::DoNotOptimize(edits(from, to));
  state.counters["peak_heap_bytes"] = static_cast<double>(peakBytes.load() - baseline);
}

void runDiff(benchmark::State& state, std::size_t characters, std::size_t changes) {
  const std::u16string from = prose(characters);
  const std::u16string to = withTypos(from, changes);
  reportHeap(state, from, to);
  std::size_t editCount = 0;
  for (auto _ : state) {
    const auto found = edits(from, to);
    editCount = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["edits"] = static_cast<double>(editCount);
}

// A chunk as the chunk loop diffs it.
void BM_ChunkWithFiveTypos(benchmark::State& state) { runDiff(state, 600, 5); }
BENCHMARK(BM_ChunkWithFiveTypos)->Unit(benchmark::kMicrosecond);

// A whole field as the history row diffs it.
void BM_LongTextWithTwentyChanges(benchmark::State& state) { runDiff(state, 8000, 20); }
BENCHMARK(BM_LongTextWithTwentyChanges)->Unit(benchmark::kMillisecond);

}  // namespace
