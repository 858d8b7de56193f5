#pragma once

#include <functional>
#include <memory>

namespace quellmar::platform {

// A running download's progress, as a downloader hands it out: the holder
// may read the fraction again later, from any thread, and sees it advance.
class ProgressReport {
 public:
  virtual ~ProgressReport() = default;
  // From 0 to 1.
  virtual double fractionCompleted() const = 0;
};

// Receives progress reports; may be called from any thread.
using ProgressHandler = std::function<void(std::shared_ptr<const ProgressReport>)>;

}  // namespace quellmar::platform
