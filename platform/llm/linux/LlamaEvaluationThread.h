#pragma once

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

#include <future>
#include <type_traits>
#include <utility>

namespace quellmar::platform {

// The one thread of the process that evaluates models. llama.cpp's CPU back
// end runs on OpenMP, which keeps a team of threads for every thread that
// starts parallel work; once the teams of several callers (a pool's
// threads) outnumber the cores, OpenMP stops spinning at barriers, every
// team's threads sleep at each of the hundreds of barriers of a token, and
// decoding gets several times slower.
class LlamaEvaluationThread {
 public:
  static LlamaEvaluationThread& shared();

  LlamaEvaluationThread(const LlamaEvaluationThread&) = delete;
  LlamaEvaluationThread& operator=(const LlamaEvaluationThread&) = delete;

  // Runs `work` there, after what was handed in before, and returns its
  // result or throws its exception. Never call it from `work` itself.
  template <class Work>
  std::invoke_result_t<Work&> run(Work work) {
    std::packaged_task<std::invoke_result_t<Work&>()> task(std::move(work));
    auto result = task.get_future();
    asio::post(thread_, std::move(task));
    return result.get();
  }

 private:
  LlamaEvaluationThread() = default;

  asio::thread_pool thread_{1};
};

}  // namespace quellmar::platform
