#pragma once

namespace quellmar::platform {

// How a session prepares the media of its input before the model sees it.
// The models run here take text alone, so the default is all there is.
struct InputProcessing {
  bool operator==(const InputProcessing&) const = default;
};

}  // namespace quellmar::platform
