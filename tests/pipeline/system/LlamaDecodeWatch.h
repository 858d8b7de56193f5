#pragma once

#include <functional>

namespace quellmar::testing {

// Calls `afterEach` after every llama_decode of the program (the tests
// are linked with --wrap=llama_decode) while it lives, with the number of
// evaluations so far. The evaluation thread calls it; the test's thread
// waits for the reply meanwhile, so nothing else needs a lock.
class LlamaDecodeWatch {
 public:
  explicit LlamaDecodeWatch(std::function<void(int evaluations)> afterEach = {});
  ~LlamaDecodeWatch();
  LlamaDecodeWatch(const LlamaDecodeWatch&) = delete;
  LlamaDecodeWatch& operator=(const LlamaDecodeWatch&) = delete;

  int evaluations() const;
};

}  // namespace quellmar::testing
