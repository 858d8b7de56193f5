#include "platform/llm/linux/FirstLargest.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace quellmar::platform {

namespace {

using Lanes = float __attribute__((vector_size(16)));
using LaneMask = std::int32_t __attribute__((vector_size(16)));
constexpr std::size_t laneCount = sizeof(Lanes) / sizeof(float);
constexpr std::size_t blockSize = 16 * laneCount;

// Whether a value of the block is greater than `bar` (a NaN never is),
// compared four lanes at a time.
bool beatenIn(const float* block, float bar) {
  const Lanes bars = Lanes{} + bar;
  LaneMask beaten = {};
  for (std::size_t at = 0; at < blockSize; at += laneCount) {
    Lanes lanes;
    std::memcpy(&lanes, block + at, sizeof lanes);
    beaten |= lanes > bars;
  }
  return (beaten[0] | beaten[1] | beaten[2] | beaten[3]) != 0;
}

}  // namespace

// A scan that compares one value at a time waits on every comparison; here
// only the blocks with a value that beats the best so far are scanned.
std::size_t firstLargest(std::span<const float> values) {
  if (values.empty() || std::isnan(values[0])) return 0;
  float best = values[0];
  std::size_t bestAt = 0;
  auto scan = [&](std::size_t from, std::size_t to) {
    for (std::size_t at = from; at < to; ++at) {
      if (values[at] > best) {
        best = values[at];
        bestAt = at;
      }
    }
  };
  std::size_t at = 1;
  for (; at + blockSize <= values.size(); at += blockSize)
    if (beatenIn(values.data() + at, best)) scan(at, at + blockSize);
  scan(at, values.size());
  return bestAt;
}

}  // namespace quellmar::platform
