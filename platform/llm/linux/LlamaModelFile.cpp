/*
 * Finds the model file of a folder and loads it with llama.cpp. findModelFile yields the path that
 * loadLlamaModel takes; both heed a stop token and report an unusable model as ModelRuntimeError.
 * A load first sets up the backend, once per process, and returns a shared pointer that frees the
 * model with its last owner.
 */
#include "platform/llm/linux/LlamaModelFile.h"

#include <llama.h>

#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/concurrency/Cancelled.h"
#include "platform/llm/ModelRuntimeError.h"
#include "platform/llm/linux/MlxRepack.h"

namespace quellmar::platform {

namespace {

// llama.cpp's own progress lines would flood the log; its errors reach the
// caller as exceptions, so only warnings and errors are kept, on stderr.
void logToStderr(ggml_log_level level, const char* text, void*) {
  if (level == GGML_LOG_LEVEL_WARN || level == GGML_LOG_LEVEL_ERROR) std::fputs(text, stderr);
}

void initialiseBackend() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Set before the backend starts, so that messages from its start are filtered too.
    llama_log_set(logToStderr, nullptr);
    llama_backend_init();
  });
}

bool continueUnlessStopped(float, void* stop) { return !static_cast<std::stop_token*>(stop)->stop_requested(); }

}  // namespace

std::filesystem::path findModelFile(const std::filesystem::path& modelFolder, std::stop_token stop) {
  std::vector<std::filesystem::path> found;
  bool hasSafetensors = false;
  std::error_code error;
  // A folder that cannot be listed gives no entries, so it ends in the exception below and not in
  // a filesystem error.
  for (std::filesystem::directory_iterator it(modelFolder, error), end; !error && it != end; it.increment(error)) {
    if (it->path().extension() == ".gguf") found.push_back(it->path());
    hasSafetensors = hasSafetensors || it->path().extension() == ".safetensors";
  }
  // A single .gguf file wins even with safetensors beside it; two of them fail either way.
  if (found.size() == 1) return found.front();
  if (found.empty() && hasSafetensors) return repackedModelFile(modelFolder, stop);
  throw ModelRuntimeError(ModelRuntimeErrorKind::invalidModel,
                          (found.empty() ? "no model file in " : "more than one .gguf file in ") +
                              modelFolder.string());
}

std::shared_ptr<llama_model> loadLlamaModel(const std::filesystem::path& file, LlamaWeights weights,
                                            std::stop_token stop) {
  initialiseBackend();
  auto parameters = llama_model_default_params();
  parameters.vocab_only = weights == LlamaWeights::vocabularyOnly;
  parameters.progress_callback = continueUnlessStopped;
  // Points at this function's own parameter, which outlives the load call.
  parameters.progress_callback_user_data = &stop;
  auto* model = llama_model_load_from_file(file.c_str(), parameters);
  // Asked before the null check: a load given up by the callback returns null too and would pass
  // for an invalid model. A load that finished before the stop was seen still has a model to free.
  if (stop.stop_requested()) {
    if (model) llama_model_free(model);
    throw Cancelled();
  }
  if (!model) throw ModelRuntimeError(ModelRuntimeErrorKind::invalidModel, "could not load " + file.string());
  return std::shared_ptr<llama_model>(model, llama_model_free);
}

}  // namespace quellmar::platform
