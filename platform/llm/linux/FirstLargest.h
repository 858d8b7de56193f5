#pragma once

#include <cstddef>
#include <span>

namespace quellmar::platform {

// The index of the first largest value, as llama.cpp's greedy sampler picks
// a token from the logits: a later value wins only when it is greater, so
// a NaN never wins (and one at the start is never beaten). 0 when empty.
std::size_t firstLargest(std::span<const float> values);

}  // namespace quellmar::platform
