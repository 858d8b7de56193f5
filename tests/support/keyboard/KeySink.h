#pragma once

#include "KeyStrokes.h"

#include <vector>

namespace quellmar::testing {

// Where the test keyboard's strokes go: a compositor's input protocol.
class KeySink {
 public:
  virtual ~KeySink() = default;
  // Sends the strokes in order; returns once the compositor has them, false
  // when it could not.
  virtual bool send(const std::vector<KeyStroke>& strokes) = 0;
};

}  // namespace quellmar::testing
