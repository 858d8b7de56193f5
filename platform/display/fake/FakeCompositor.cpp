/*
 * Answers the compositor check from one atomic flag at namespace scope, because a lambda passed as
 * a plain function pointer can capture nothing.
 */
#include "platform/display/fake/FakeCompositor.h"

#include <atomic>

#include "platform/display/Compositor.h"

namespace quellmar::platform {

namespace {
std::atomic<bool> answer{false};
}  // namespace

void installFakeCompositor(bool running) {
  answer.store(running);
  installCompositorCheck([] { return answer.load(); });
}

}  // namespace quellmar::platform
