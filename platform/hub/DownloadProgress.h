#pragma once

#include <atomic>
#include <cstdint>

#include "platform/llm/ProgressReport.h"

namespace quellmar::platform {

// The live progress of one snapshot download, in bytes. The download
// writes it; anyone may read it from any thread at any time. It is the
// report the model runtime's downloader hands on.
class DownloadProgress final : public ProgressReport {
 public:
  // 0 until the sizes are known, 1 once the snapshot is complete.
  double fractionCompleted() const override {
    if (finished_.load(std::memory_order_acquire)) return 1.0;
    const auto total = totalBytes_.load(std::memory_order_relaxed);
    if (total == 0) return 0.0;
    const auto completed = completedBytes_.load(std::memory_order_relaxed);
    return completed >= total ? 1.0 : static_cast<double>(completed) / static_cast<double>(total);
  }
  std::uint64_t completedBytes() const { return completedBytes_.load(std::memory_order_relaxed); }
  std::uint64_t totalBytes() const { return totalBytes_.load(std::memory_order_relaxed); }

  void setTotalBytes(std::uint64_t bytes) { totalBytes_.store(bytes, std::memory_order_relaxed); }
  void addCompletedBytes(std::uint64_t bytes) { completedBytes_.fetch_add(bytes, std::memory_order_relaxed); }
  // Bytes kept from an earlier attempt that the server made us fetch again.
  void dropCompletedBytes(std::uint64_t bytes) { completedBytes_.fetch_sub(bytes, std::memory_order_relaxed); }
  void finish() { finished_.store(true, std::memory_order_release); }

 private:
  std::atomic<std::uint64_t> totalBytes_{0};
  std::atomic<std::uint64_t> completedBytes_{0};
  std::atomic<bool> finished_{false};
};

}  // namespace quellmar::platform
