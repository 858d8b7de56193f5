#pragma once

#include <string>
#include <variant>

namespace quellmar::desktop {

// One piece of a field rebuilt from its accessibility children.
struct FieldPart {
  enum class Kind {
    text,             // a static text's value
    emoji,            // an image whose description names an emoji; the payload is the name
    unrepresentable,  // something a plain string cannot carry; the payload is its role
  };

  Kind kind = Kind::text;
  std::u16string payload;

  static FieldPart text(std::u16string value) { return {Kind::text, std::move(value)}; }
  static FieldPart emoji(std::u16string name) { return {Kind::emoji, std::move(name)}; }
  static FieldPart unrepresentable(std::u16string role) { return {Kind::unrepresentable, std::move(role)}; }

  friend bool operator==(const FieldPart&, const FieldPart&) = default;
};

}  // namespace quellmar::desktop
