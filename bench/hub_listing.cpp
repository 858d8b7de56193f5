// Reading the hub's file listing of a revision: the target is 100,000 names
// in at most 50 ms.
#include <benchmark/benchmark.h>
#include <fmt/core.h>

#include <string>

#include "platform/hub/RevisionListing.h"

namespace {

using quellmar::platform::RevisionListing;

// A listing as the hub writes it, every name distinct.
std::string listingOf(std::int64_t names) {
  std::string json = R"({"sha": "0123456789abcdef0123456789abcdef01234567", "siblings": [)";
  for (std::int64_t i = 0; i < names; ++i)
    json += fmt::format(R"({}{{"rfilename": "shards/part-{:06}.safetensors"}})", i == 0 ? "" : ", ", i);
  return json + "]}";
}

void ParseListing(benchmark::State& state) {
  const std::string json = listingOf(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(RevisionListing::parse(json));
  state.SetLabel(fmt::format("{} names, {:.1f} MB", state.range(0), json.size() / 1e6));
}

}  // namespace

BENCHMARK(ParseListing)->Arg(20'000)->Arg(70'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
