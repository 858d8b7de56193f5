#pragma once

#include <string>

namespace quellmar::platform {

// One message of a conversation as a chat template sees it, in UTF-8.
struct ChatMessage {
  std::string role;  // "system", "user" or "assistant"
  std::string content;

  bool operator==(const ChatMessage&) const = default;
};

}  // namespace quellmar::platform
