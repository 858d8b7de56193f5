/*
 * Parses a Jinja template once, at construction, and can then render it repeatedly with different
 * JSON variables. Each render turns the JSON into the engine's values, runs the parsed program and
 * returns the output in pieces, in order. Strings under "messages" carry an input mark through the
 * engine, and each piece reports that mark so that the caller can tokenise it differently.
 */
#include "platform/tokenizers/linux/ChatTemplate.h"

#include <jinja/lexer.h>
#include <jinja/parser.h>
#include <jinja/runtime.h>

#include "platform/tokenizers/TokenizerError.h"

namespace quellmar::platform {

namespace {

enum class Marking { none, asInput };

// Recurses through arrays and objects with the same marking, so a string at any depth below a
// marked key is marked too. Null and binary JSON become none.
jinja::value toTemplateValue(const nlohmann::json& json, Marking marking) {
  switch (json.type()) {
    case nlohmann::json::value_t::boolean:
      return jinja::mk_val<jinja::value_bool>(json.get<bool>());
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return jinja::mk_val<jinja::value_int>(json.get<std::int64_t>());
    case nlohmann::json::value_t::number_float:
      return jinja::mk_val<jinja::value_float>(json.get<double>());
    case nlohmann::json::value_t::string: {
      auto text = jinja::mk_val<jinja::value_string>(json.get<std::string>());
      if (marking == Marking::asInput) text->mark_input();
      return text;
    }
    case nlohmann::json::value_t::array: {
      auto array = jinja::mk_val<jinja::value_array>();
      for (const auto& item : json) array->push_back(toTemplateValue(item, marking));
      return array;
    }
    case nlohmann::json::value_t::object: {
      auto object = jinja::mk_val<jinja::value_object>();
      for (const auto& [key, item] : json.items()) object->insert(key, toTemplateValue(item, marking));
      return object;
    }
    default:
      return jinja::mk_val<jinja::value_none>();
  }
}

}  // namespace

struct ChatTemplate::Program {
  std::string source;
  jinja::program program;
};

ChatTemplate::ChatTemplate(const std::string& source) : program_(std::make_unique<Program>()) {
  try {
    jinja::lexer lexer;
    auto tokens = lexer.tokenize(source);
    program_->program = jinja::parse_from_tokens(tokens);
    // The lexer's copy of the source is kept, not the argument: render hands it to each context
    // beside the program parsed from those same tokens.
    program_->source = tokens.source;
  } catch (const std::exception& error) {
    throw TokenizerError(TokenizerErrorKind::invalidTokenizer, std::string("chat template: ") + error.what());
  }
}

// Defined here, where Program is complete: unique_ptr cannot delete a type that the header merely
// declares.
ChatTemplate::~ChatTemplate() = default;

std::vector<ChatTemplate::Part> ChatTemplate::render(const nlohmann::json& variables) const {
  try {
    // A fresh context per call keeps the variables of one render out of the next.
    jinja::context context(program_->source);
    for (const auto& [key, value] : variables.items())
      context.set_val(key, toTemplateValue(value, key == "messages" ? Marking::asInput : Marking::none));
    jinja::runtime runtime(context);
    auto rendered = jinja::runtime::gather_string_parts(runtime.execute(program_->program));
    std::vector<Part> parts;
    for (const auto& part : rendered->val_str.parts)
      if (!part.val.empty()) parts.push_back({part.val, part.is_input});
    return parts;
  } catch (const std::exception& error) {
    throw TokenizerError(TokenizerErrorKind::tokenisationFailed, std::string("chat template: ") + error.what());
  }
}

}  // namespace quellmar::platform
