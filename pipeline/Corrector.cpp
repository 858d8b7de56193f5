/*
 * Answers with an empty list for back ends that do not override answeringModels; co_return makes
 * it a coroutine.
 */
#include "pipeline/Corrector.h"

namespace quellmar {

asio::awaitable<std::vector<std::string>> Corrector::answeringModels() { co_return std::vector<std::string>{}; }

}  // namespace quellmar
