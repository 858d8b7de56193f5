/*
 * Checks both directions of a GenerationSchema: decoding a model's JSON output into named strings,
 * and describing itself as a JSON Schema. The tests share one schema with two string properties.
 */
#include "platform/systemmodel/GenerationSchema.h"

#include "platform/systemmodel/GenerationError.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quellmar::platform {
namespace {

const GenerationSchema twoStrings{std::nullopt, {{"text", "The text."}, {"note", "A note."}}};

TEST(GenerationSchema, DecodesExactlyTheSchemasStrings) {
  // The keys arrive in another order than the schema lists them, and an empty string is a valid
  // value.
  const auto content = twoStrings.decode(R"({"note": "", "text": " Caf\u00e9 \"quoted\"\n"})");
  EXPECT_EQ(content.string("text"), u" Café \"quoted\"\n") << "kept exactly, not trimmed";
  EXPECT_EQ(content.string("note"), u"");
}

TEST(GenerationSchema, RefusesOutputThatDoesNotFit) {
  // After the inputs that are no object come objects with a missing property, a number, a null, an
  // extra key, a missing end brace, and the byte 0xFF, which UTF-8 never contains.
  const char* outputs[] = {
      "",
      "Here is the corrected text: teh",
      R"(["text", "note"])",
      R"("text")",
      R"({"text": "a"})",
      R"({"text": "a", "note": 3})",
      R"({"text": null, "note": "b"})",
      R"({"text": "a", "note": "b", "extra": "c"})",
      R"({"text": "a", "note": "b")",
      "{\"text\": \"\xff\", \"note\": \"b\"}",
  };
  for (const char* output : outputs) {
    SCOPED_TRACE(output);
    try {
      twoStrings.decode(output);
      ADD_FAILURE() << "decoded";
    } catch (const GenerationError& error) {
      EXPECT_EQ(error.kind(), GenerationErrorKind::decodingFailure);
      // rfind with position 0 can match only at the start, so this is a prefix test.
      EXPECT_EQ(error.description().rfind("decodingFailure: ", 0), 0u) << error.description();
    }
  }
}

TEST(GenerationSchema, ShowsItselfAsAJsonSchemaOfStrings) {
  // The comparison ignores the order of object keys but not of arrays, so "required" has to follow
  // the schema's order.
  EXPECT_EQ(twoStrings.json(), nlohmann::json::parse(R"({
    "type": "object",
    "properties": {
      "text": {"type": "string", "description": "The text."},
      "note": {"type": "string", "description": "A note."}
    },
    "required": ["text", "note"],
    "additionalProperties": false
  })"));
  auto described = twoStrings;
  described.description = "A reply.";
  EXPECT_EQ(described.json().at("description"), "A reply.");
}

}  // namespace
}  // namespace quellmar::platform
