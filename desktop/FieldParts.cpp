/*
 * Rebuilds a field's text from its accessibility children and maps positions between that text and
 * the elements it came from. fieldParts walks the tree into a flat list, joinedText turns the list
 * into a string, and partsSelection and partRange convert ranges in the two directions. These rely
 * on the same part lengths, so the joined form and FieldPart::joinedLength have to agree. A single
 * unrepresentable part leaves the field without a joined text, though its ranges can still be
 * mapped.
 */
#include "desktop/TextTarget.h"

#include "platform/text/Graphemes.h"
#include "platform/text/Transform.h"
#include "platform/text/Trim.h"

#include <algorithm>
#include <array>
#include <map>

namespace quellmar::desktop {

namespace {

// Roles whose children are read in turn. AXUnknown is among them, so an element whose role cannot
// be read is still searched for text.
bool isContainer(std::u16string_view role) {
  static constexpr std::array<std::u16string_view, 5> containers{u"AXGroup", u"AXList", u"AXRow", u"AXCell",
                                                                 u"AXUnknown"};
  return std::ranges::find(containers, role) != containers.end();
}

std::u16string_view trimmedOf(std::u16string_view text, char16_t extra) {
  std::size_t start = 0;
  std::size_t end = text.size();
  while (start < end && text[start] == extra) ++start;
  while (end > start && text[end - 1] == extra) --end;
  return text.substr(start, end - start);
}

}  // namespace

asio::awaitable<std::vector<FieldPart>> TextTarget::fieldParts(AccessibilitySession& session,
                                                               const AccessibleElement& element, int depth,
                                                               int limit) {
  std::vector<FieldPart> parts;
  // An empty list also stands for unreadable children. The caller one level up then records the
  // container as unrepresentable, so text nested too deep is not silently lost.
  if (depth < 0 || limit <= 0) co_return parts;
  auto read = co_await session.attribute(element, "AXChildren");
  if (!read) co_return parts;
  auto* children = std::get_if<std::vector<AccessibleElement>>(&*read);
  if (!children) co_return parts;

  // A container is a block of its own (a paragraph): a line break sets it
  // apart from the parts before and after it.
  const auto breakLine = [&parts] {
    if (!parts.empty()) parts.push_back(FieldPart::blockBreak());
  };
  bool afterBlock = false;
  std::size_t visited = 0;
  for (const auto& child : *children) {
    if (visited == static_cast<std::size_t>(limit)) break;
    ++visited;
    // Another application's object is never read into a field.
    if (child.application != element.application) {
      parts.push_back(FieldPart::unrepresentable(u"AXUnknown"));
      continue;
    }
    const auto role = (co_await stringAttribute(session, "AXRole", child)).value_or(u"AXUnknown");
    const bool block = isContainer(role);
    std::vector<FieldPart> inner;
    // The nested call gets just what is left of the limit: with 4 of 10 parts taken, 6. The limit
    // says when to stop, and line breaks or the closing marker can take the list past it.
    if (block) inner = co_await fieldParts(session, child, depth - 1, limit - static_cast<int>(parts.size()));
    // Decided once per child, so two neighbouring blocks get one line break between them, not two.
    // Empty containers count as no block.
    if (afterBlock || (block && !inner.empty())) breakLine();
    afterBlock = block && !inner.empty();
    if (role == u"AXStaticText") {
      // An unreadable value becomes empty text but keeps its source, so a caret in an empty static
      // text can still be found.
      parts.push_back(FieldPart::text((co_await stringAttribute(session, "AXValue", child)).value_or(u""), child));
    } else if (role == u"AXImage") {
      auto name = emojiName(co_await stringAttribute(session, "AXDescription", child));
      parts.push_back(name ? FieldPart::emoji(std::move(*name)) : FieldPart::unrepresentable(role));
    } else if (block && !inner.empty()) {
      parts.insert(parts.end(), std::make_move_iterator(inner.begin()), std::make_move_iterator(inner.end()));
    } else {
      parts.push_back(FieldPart::unrepresentable(role));
    }
    if (parts.size() >= static_cast<std::size_t>(limit)) break;
  }
  // Children left unread: the parts do not carry the whole field.
  if (visited < children->size()) parts.push_back(FieldPart::unrepresentable(u"AXUnknown"));
  co_return parts;
}

asio::awaitable<std::optional<std::u16string>> TextTarget::currentText(AccessibilitySession& session,
                                                                        const AccessibleElement& element,
                                                                        bool rebuilt) {
  if (!rebuilt) co_return co_await stringAttribute(session, "AXValue", element);
  co_return joinedText(co_await fieldParts(session, element, partDepth, partLimit));
}

std::optional<std::u16string> TextTarget::emojiName(const std::optional<std::u16string>& description) {
  if (!description) return std::nullopt;
  const auto trimmed = text::trimmed(*description, text::TrimSet::whitespaces);
  constexpr std::u16string_view suffix = u" emoji";
  // Guarantees that something is left once the six-character suffix is cut off.
  if (text::graphemeCount(trimmed) <= suffix.size()) return std::nullopt;
  // Lowercasing serves the comparison alone; the name is cut from the original, so ":Smile: Emoji"
  // gives "Smile".
  const auto lower = text::lowercased(trimmed);
  if (!std::u16string_view(lower).ends_with(suffix)) return std::nullopt;
  // The suffix is ASCII, so its six characters are its last six units.
  const auto head = trimmed.substr(0, trimmed.size() - suffix.size());
  auto name = std::u16string(trimmedOf(text::trimmed(head, text::TrimSet::whitespaces), u':'));
  // A description such as ":: emoji" has nothing left between its colons.
  if (name.empty()) return std::nullopt;
  return name;
}

asio::awaitable<std::optional<TextRange>> TextTarget::partsSelection(AccessibilitySession& session,
                                                                     const std::vector<FieldPart>& parts) {
  // Several parts can be runs of one element, so its selection is read once per path; a failed
  // read is remembered too.
  std::map<std::string, std::optional<TextRange>> selections;
  std::optional<std::int64_t> start;
  std::int64_t end = 0;
  std::optional<std::int64_t> caret;
  std::int64_t at = 0;
  for (const auto& part : parts) {
    const auto length = part.joinedLength();
    if (const auto holder = part.holder()) {
      auto known = selections.find(holder->element.path);
      if (known == selections.end())
        known = selections
                    .emplace(holder->element.path,
                             co_await rangeAttribute(session, "AXSelectedTextRange", holder->element))
                    .first;
      if (const auto& selected = known->second) {
        // Clips the element's selection to this part, then moves it to joined coordinates. For a
        // part at 10 with holder offset 3 and length 5, a selection of 4 to 6 becomes 11 to 13.
        const auto from = std::max(selected->location, holder->offset);
        const auto to = std::min(selected->end(), holder->offset + length);
        // A caret on the border of two parts fits both; the first one found is kept.
        if (selected->length == 0 && from == to && !caret) caret = at + from - holder->offset;
        if (selected->length > 0 && from < to) {
          if (!start) start = at + from - holder->offset;
          // Moves on with each later selected part, so the result spans line breaks and emoji in
          // between.
          end = at + to - holder->offset;
        }
      }
    }
    at += length;
  }
  // A real selection wins over a caret, since other elements may report an empty selection of
  // their own.
  if (start) co_return TextRange{*start, end - *start};
  if (caret) co_return TextRange{*caret, 0};
  co_return std::nullopt;
}

std::optional<TextTarget::PartRange> TextTarget::partRange(const std::vector<FieldPart>& parts, TextRange range) {
  std::int64_t at = 0;
  for (const auto& part : parts) {
    const auto length = part.joinedLength();
    const auto holder = part.holder();
    // The range has to fit in one writable part; across two parts, or in an emoji, there is no
    // result. An empty range on a border goes to the earlier part.
    if (holder && range.location >= at && range.end() <= at + length)
      return PartRange{holder->element, {holder->offset + range.location - at, range.length}};
    at += length;
  }
  return std::nullopt;
}

std::optional<std::u16string> TextTarget::joinedText(const std::vector<FieldPart>& parts) {
  std::u16string joined;
  for (const auto& part : parts) {
    switch (part.kind) {
      case FieldPart::Kind::text: joined += part.payload; break;
      // The two colons are the 2 that joinedLength adds; changing one without the other would
      // shift the offsets of the parts that follow.
      case FieldPart::Kind::emoji: joined += u":" + part.payload + u":"; break;
      case FieldPart::Kind::unrepresentable: return std::nullopt;
    }
  }
  return joined;
}

}  // namespace quellmar::desktop
