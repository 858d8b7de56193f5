#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "platform/llm/linux/FirstLargest.h"

namespace quellmar::platform {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// llama.cpp's greedy sampler, the behaviour to keep.
std::size_t greedySamplerPick(const std::vector<float>& values) {
  std::size_t selected = 0;
  for (std::size_t at = 1; at < values.size(); ++at)
    if (values[at] > values[selected]) selected = at;
  return selected;
}

TEST(FirstLargest, PicksTheFirstLargestAsLlamaCppsGreedySamplerDoes) {
  struct Case {
    const char* name;
    std::vector<float> values;
    std::size_t expected;
  };
  const std::vector<Case> cases{
      {"empty", {}, 0},
      {"one value", {-3}, 0},
      {"a tie keeps the first", {1, 5, 2, 5}, 1},
      {"a NaN never wins", {1, nan, 0.5f}, 0},
      {"a NaN first is never beaten", {nan, 1, 2}, 0},
      {"infinities", {-infinity, -infinity, infinity, infinity}, 2},
      {"equal zeros keep the first", {-0.0f, 0.0f}, 0},
  };
  for (const auto& test : cases) EXPECT_EQ(firstLargest(test.values), test.expected) << test.name;
}

// The values are passed over in blocks: a largest value (or its tie, or a
// NaN beside it) on either side of a block's edge, and lengths that end
// inside a block, must all find what the plain scan finds.
TEST(FirstLargest, FindsWhatTheScanFindsAcrossBlockEdges) {
  std::mt19937 random(7);
  std::normal_distribution<float> logit(0, 4);
  for (std::size_t size : {2u, 63u, 64u, 65u, 66u, 129u, 200u, 1000u}) {
    for (std::size_t place = 0; place < size; place += (size < 70 ? 1 : 17)) {
      std::vector<float> values(size);
      for (auto& value : values) value = logit(random);
      values[place] = 100;
      EXPECT_EQ(firstLargest(values), greedySamplerPick(values)) << size << " " << place;
      values[size - 1 - place] = 100;
      EXPECT_EQ(firstLargest(values), greedySamplerPick(values)) << size << " tie " << place;
      values[(place + 1) % size] = nan;
      EXPECT_EQ(firstLargest(values), greedySamplerPick(values)) << size << " NaN " << place;
    }
  }
}

TEST(FirstLargest, FindsWhatTheScanFindsInAVocabularyOfLogits) {
  std::mt19937 random(11);
  std::normal_distribution<float> logit(0, 4);
  std::vector<float> values(262144);
  for (int round = 0; round < 5; ++round) {
    for (auto& value : values) value = logit(random);
    EXPECT_EQ(firstLargest(values), greedySamplerPick(values));
  }
}

}  // namespace
}  // namespace quellmar::platform
