#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quellmar::platform {

// A model's chat template (Jinja), rendered with llama.cpp's template engine.
class ChatTemplate {
 public:
  // One piece of the rendered text; pieces taken from the conversation's
  // messages are marked, so that their text is never read as special tokens.
  struct Part {
    std::string text;
    bool fromMessages = false;
    bool operator==(const Part&) const = default;
  };

  // Throws TokenizerError (invalidTokenizer) when the template does not parse.
  explicit ChatTemplate(const std::string& source);
  ~ChatTemplate();
  ChatTemplate(const ChatTemplate&) = delete;
  ChatTemplate& operator=(const ChatTemplate&) = delete;

  // Renders with `variables` (an object); the strings below "messages" are
  // marked. Throws TokenizerError (tokenisationFailed) when rendering fails.
  std::vector<Part> render(const nlohmann::json& variables) const;

 private:
  struct Program;
  std::unique_ptr<Program> program_;
};

}  // namespace quellmar::platform
