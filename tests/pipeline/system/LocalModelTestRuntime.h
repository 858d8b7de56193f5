#pragma once

#include <gtest/gtest.h>

#include <asio/io_context.hpp>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "pipeline/LocalModelCorrector.h"
#include "platform/hub/linux/CurlHubClient.h"
#include "platform/concurrency/Drive.h"
#include "platform/concurrency/fake/TestClock.h"
#include "platform/hub/FakeHub.h"
#include "platform/llm/fake/FakeModelLoader.h"
#include "platform/llm/fake/FakeTokenizer.h"
#include "platform/log/fake/LogCapture.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace quellmar {

// The fake runtime behind a gate: each load waits at its start until the
// test lets it through, in the order the loads came. It may also ignore a
// request to stop, as a runtime does that notices it too late.
class GatedLoader final : public platform::ModelLoader {
 public:
  explicit GatedLoader(platform::FakeModelLoader::Responder responder) : inner_(std::move(responder)) {}

  std::shared_ptr<const platform::ModelContainer> load(platform::Downloader& downloader,
                                                       const platform::TokenizerLoader& tokenizers,
                                                       const platform::ModelConfiguration& configuration,
                                                       bool useLatest, const platform::ProgressHandler& progress,
                                                       std::stop_token stop) override {
    bool deaf;
    {
      std::unique_lock lock(mutex_);
      const int ticket = started_++;
      changed_.notify_all();
      changed_.wait(lock, [&] { return ticket < admitted_; });
      deaf = ignoreStop_;
    }
    return inner_.load(downloader, tokenizers, configuration, useLatest, progress, deaf ? std::stop_token() : stop);
  }

  void holdLoads() { setAdmitted(0); }
  // Lets the first `count` loads of the test through.
  void admit(int count) { setAdmitted(count); }
  void ignoreStop() {
    std::scoped_lock lock(mutex_);
    ignoreStop_ = true;
  }
  void waitUntilStarted(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return started_ >= count; });
  }
  int started() const {
    std::scoped_lock lock(mutex_);
    return started_;
  }
  std::size_t completedLoads() const { return inner_.loads().size(); }
  // The repositories of the completed loads, in order.
  std::vector<std::string> loadedRepositories() const {
    std::vector<std::string> repositories;
    for (const auto& load : inner_.loads()) repositories.push_back(load.configuration.repositoryId);
    return repositories;
  }

 private:
  void setAdmitted(int count) {
    std::scoped_lock lock(mutex_);
    admitted_ = count;
    changed_.notify_all();
  }

  platform::FakeModelLoader inner_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int started_ = 0;
  int admitted_ = 1 << 20;
  bool ignoreStop_ = false;
};

// Weights on the disk that the runtime refuses.
struct RefusingLoader final : platform::ModelLoader {
  std::shared_ptr<const platform::ModelContainer> load(platform::Downloader& downloader,
                                                       const platform::TokenizerLoader& tokenizers,
                                                       const platform::ModelConfiguration& configuration,
                                                       bool useLatest, const platform::ProgressHandler& progress,
                                                       std::stop_token stop) override {
    inner.load(downloader, tokenizers, configuration, useLatest, progress, stop);
    throw std::runtime_error("the weights would not load");
  }
  platform::FakeModelLoader inner{[](const auto& conversation, const auto&) { return conversation.back().content; }};
};

inline std::string weights(std::size_t size) { return platform::FakeHub::sampleBytes(size); }

// What a local-model corrector runs on in a test: the loopback hub as the
// hub's endpoint over a fresh hub cache, the fake runtime behind a gate, a
// loop and a clock that the test drives, and the lines logged.
class LocalModelTestRuntime {
 public:
  using Reply = std::function<std::string(const std::vector<platform::ChatMessage>& conversation)>;

  struct Request {
    std::vector<platform::ChatMessage> conversation;
    platform::GenerateParameters parameters;
  };

  LocalModelTestRuntime() {
    hub.addFile("config.json", {R"({"model_type": "tiny"})"});
    hub.addFile("tokenizer.json", {"{}"});
  }

  LocalModelCorrector::Runtime runtime() { return runtime(loader, tokenizers); }
  // The same over another model runtime.
  LocalModelCorrector::Runtime runtime(platform::ModelLoader& modelLoader,
                                       const platform::TokenizerLoader& tokenizerLoader) {
    return {io.get_executor(), clock, blocking, modelLoader, tokenizerLoader,
            [] { return platform::makeHubClient(platform::HubSettings::fromEnvironment()); }};
  }

  // Every model call answers with `reply` from now on.
  void answerWith(Reply reply) {
    std::scoped_lock lock(mutex_);
    reply_ = std::move(reply);
  }
  std::vector<Request> requests() const {
    std::scoped_lock lock(mutex_);
    return requests_;
  }

  template <class T>
  platform::Task<T> start(asio::awaitable<T> operation) {
    auto task = platform::spawn(io.get_executor(), std::move(operation));
    platform::testing::runReady(io);
    return task;
  }

  // What a task gave once it has ended; rethrows its error. (The void
  // operations here throw nothing.)
  template <class T>
  T finish(const platform::Task<T>& task) {
    if constexpr (std::is_void_v<T>) {
      platform::testing::runUntilFinished(io, task);
    } else {
      return platform::testing::valueOf(io, task);
    }
  }

  std::vector<std::string> messages() const { return logs.messages(); }

 private:
  std::string respond(const std::vector<platform::ChatMessage>& conversation,
                      const platform::GenerateParameters& parameters) {
    Reply reply;
    {
      std::scoped_lock lock(mutex_);
      requests_.push_back({conversation, parameters});
      reply = reply_;
    }
    return reply(conversation);
  }

  mutable std::mutex mutex_;
  Reply reply_ = [](const auto& conversation) { return conversation.back().content; };
  std::vector<Request> requests_;

 public:
  TemporaryFolder cache;
  platform::FakeHub hub;
  ScopedEnvironment endpoint{"HF_ENDPOINT", hub.endpoint()};
  ScopedEnvironment cacheRoot{"HF_HUB_CACHE", cache.path().string()};
  ScopedEnvironment noToken{"HF_TOKEN", std::nullopt};
  asio::io_context io;
  platform::TestClock clock;
  GatedLoader loader{
      [this](const auto& conversation, const auto& parameters) { return respond(conversation, parameters); }};
  platform::FakeTokenizerLoader tokenizers;
  // Declared after everything a load uses, so that its threads end first.
  platform::BlockingPool blocking{4};
  platform::LogCapture logs;
};

}  // namespace quellmar
