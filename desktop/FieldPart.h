#pragma once

#include "platform/accessibility/AccessibleElement.h"

#include <cstdint>
#include <optional>
#include <string>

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
  // The static text a text part was read from, where it can be written; none
  // for the line break that joins two blocks (paragraphs).
  std::optional<platform::AccessibleElement> source;

  static FieldPart text(std::u16string value, std::optional<platform::AccessibleElement> source = std::nullopt) {
    return {Kind::text, std::move(value), std::move(source)};
  }
  static FieldPart blockBreak() { return {Kind::text, u"\n", std::nullopt}; }
  static FieldPart emoji(std::u16string name) { return {Kind::emoji, std::move(name), std::nullopt}; }
  static FieldPart unrepresentable(std::u16string role) {
    return {Kind::unrepresentable, std::move(role), std::nullopt};
  }

  // The line break that joins two blocks (paragraphs).
  bool isBlockBreak() const { return kind == Kind::text && !source && payload == u"\n"; }

  // Its length in the joined text, in UTF-16 units.
  std::int64_t joinedLength() const {
    return static_cast<std::int64_t>(kind == Kind::emoji ? payload.size() + 2 : payload.size());
  }

  // The object a text part's text lies in, and where it starts there.
  struct Holder {
    platform::AccessibleElement element;
    std::int64_t offset = 0;
  };
  std::optional<Holder> holder() const {
    if (kind != Kind::text || !source) return std::nullopt;
    if (!source->run) return Holder{*source, 0};
    return Holder{{source->application, source->path, std::nullopt}, source->run->start};
  }

  // Equal in case and payload, wherever they were read.
  friend bool operator==(const FieldPart& left, const FieldPart& right) {
    return left.kind == right.kind && left.payload == right.payload;
  }
};

}  // namespace quellmar::desktop
