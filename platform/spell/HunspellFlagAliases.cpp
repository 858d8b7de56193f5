/*
 * Rewrites a dictionary's two texts so that sets of flags become numbers in one table. The affix
 * text is read first and the word list second, both through the same Aliases, so a set found in
 * either gets one number. The table is complete only after the last word, so the affix lines from
 * the first class header on are held back in `rules` and appended behind it. Lines without flags
 * are copied as they are.
 */
#include "platform/spell/HunspellFlagAliases.h"

#include <charconv>
#include <map>
#include <vector>

#include "platform/util/Lines.h"

namespace quellmar::platform {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The line's fields and where each starts.
struct Field {
  // Kept so that a rule line can be rebuilt around one changed field with its spacing intact.
  std::size_t start;
  std::string_view text;
};

std::vector<Field> fields(std::string_view line) {
  std::vector<Field> out;
  for (std::size_t at = 0; at < line.size();) {
    while (at < line.size() && isBlank(line[at])) ++at;
    const std::size_t start = at;
    while (at < line.size() && !isBlank(line[at])) ++at;
    if (at > start) out.push_back({start, line.substr(start, at - start)});
  }
  return out;
}

// The name must be a whole field: "AF 12" and a bare "AF" match "AF", "AFX" does not.
bool isDirective(std::string_view line, std::string_view name) {
  return line.starts_with(name) && (line.size() == name.size() || isBlank(line[name.size()]));
}

// Numbers sets from 1 in order of first appearance, so a number is also the set's place among the
// AF lines after the count. Sets are compared as written: "AB" and "BA" get two numbers. order_
// holds views into the caller's texts, which must outlive this object.
class Aliases {
 public:
  std::size_t of(std::string_view flags) {
    const auto [at, added] = numbers_.try_emplace(std::string(flags), order_.size() + 1);
    if (added) order_.push_back(flags);
    return at->second;
  }

  std::string lines() const {
    std::string out = "AF " + std::to_string(order_.size()) + "\n";
    for (std::string_view flags : order_) out.append("AF ").append(flags).append("\n");
    return out;
  }

 private:
  std::map<std::string, std::size_t, std::less<>> numbers_;
  std::vector<std::string_view> order_;
};

// "affix/flags" with the flags' alias number.
std::string aliased(std::string_view affix, Aliases& aliases) {
  // With "AB" numbered 3, "ing/AB" becomes "ing/3"; without a slash, or with nothing after it, the
  // field stays as it is.
  const std::size_t slash = affix.find('/');
  if (slash == std::string_view::npos || slash + 1 == affix.size()) return std::string(affix);
  return std::string(affix.substr(0, slash + 1)) + std::to_string(aliases.of(affix.substr(slash + 1)));
}

}  // namespace

std::optional<HunspellFiles> withFlagAliases(std::string_view aff, std::string_view dic) {
  Aliases aliases;
  HunspellFiles out;
  std::string rules;  // from the first affix class on, after the aliases
  std::size_t rulesLeft = 0;
  bool inRules = false;
  for (std::string_view line : lines(aff)) {
    if (isDirective(line, "AF")) return std::nullopt;
    const auto parts = fields(line);
    const bool isAffix = !parts.empty() && (parts[0].text == "SFX" || parts[0].text == "PFX");
    std::string written(line);
    // The count from the class header tells rules from headers, so this test comes first: after
    // "SFX A Y 1", a rule that strips "Y" would otherwise pass for another header.
    if (isAffix && rulesLeft > 0 && parts.size() >= 4) {
      // SFX flag stripping affix[/flags] [condition [morphology]]
      --rulesLeft;
      written = std::string(line.substr(0, parts[3].start)) + aliased(parts[3].text, aliases) +
                std::string(line.substr(parts[3].start + parts[3].text.size()));
    } else if (isAffix && parts.size() >= 4 && (parts[2].text == "Y" || parts[2].text == "N")) {
      // SFX flag cross-product count
      std::size_t count = 0;
      const std::string_view number = parts[3].text;
      std::from_chars(number.data(), number.data() + number.size(), count);
      rulesLeft = count;
      // Never cleared, so every later line keeps its order and the table precedes all classes that
      // refer to it.
      inRules = true;
    }
    (inRules ? rules : out.aff).append(written).append("\n");
  }
  if (!inRules) return std::nullopt;

  bool first = true;
  for (std::string_view line : lines(dic)) {
    std::string written(line);
    // The first line is the word count; a line starting with a blank is a comment.
    if (!first && !line.empty() && !isBlank(line.front())) {
      // word[/flags][ morphology], a slash in the word escaped with "\".
      std::size_t at = 0;
      while (at < line.size() && line[at] != '/' && !isBlank(line[at])) at += line[at] == '\\' ? 2 : 1;
      // The scan jumps two bytes at a backslash, so this slash is an unescaped one: "km\/h/AB"
      // becomes "km\/h/3" if "AB" is 3. A backslash at the line's end can carry `at` past the end,
      // hence the bounds check.
      if (at < line.size() && line[at] == '/') {
        std::size_t end = at + 1;
        while (end < line.size() && !isBlank(line[end])) ++end;
        if (end > at + 1)
          written = std::string(line.substr(0, at + 1)) + std::to_string(aliases.of(line.substr(at + 1, end - at - 1))) +
                    std::string(line.substr(end));
      }
    }
    first = false;
    out.dic.append(written).append("\n");
  }
  out.aff += aliases.lines() + rules;
  return out;
}

}  // namespace quellmar::platform
