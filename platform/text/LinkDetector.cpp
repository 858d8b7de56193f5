/*
 * Finds links in one left-to-right pass over runs of non-whitespace. At each position that does
 * not continue a word, linkRanges tries a scheme link, then an e-mail address, then a bare host,
 * and goes on after the end of whatever matched. Scanner does the surrogate-aware reading for all
 * of them. E-mail addresses and hosts share scanDomain and its check of the last label, while
 * scheme links and hosts with a path share scanTail, which decides where the link stops.
 */
#include "platform/text/LinkDetector.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <optional>

#include "platform/text/AsciiCase.h"
#include "platform/text/CharacterClass.h"
#include "platform/text/TopLevelDomains.h"
#include "platform/text/Transform.h"

namespace quellmar::text {

namespace {

// Reads scalars of one text; positions are UTF-16 offsets.
class Scanner {
 public:
  explicit Scanner(std::u16string_view text) : text_(text) {}

  std::size_t size() const { return text_.size(); }

  // `offset` must be below size(). An unpaired surrogate comes back as itself.
  char32_t at(std::size_t offset) const {
    UChar32 c;
    U16_GET(text_.data(), 0, offset, text_.size(), c);
    return static_cast<char32_t>(c);
  }
  std::size_t after(std::size_t offset) const {
    U16_FWD_1(text_.data(), offset, text_.size());
    return offset;
  }
  // `offset` must be above 0; U16_PREV moves only the local copy.
  char32_t before(std::size_t offset) const {
    UChar32 c;
    U16_PREV(text_.data(), 0, offset, c);
    return static_cast<char32_t>(c);
  }
  std::size_t backOne(std::size_t offset) const {
    U16_BACK_1(text_.data(), 0, offset);
    return offset;
  }
  // Whitespace at `offset`, with ASCII decided without a property lookup.
  bool isSpace(std::size_t offset) const {
    // One unit is enough here, because units below 0x80 are never half of a surrogate pair.
    const char16_t unit = text_[offset];
    if (unit < 0x80) return unit == u' ' || (unit >= 0x09 && unit <= 0x0D);
    return isWhitespace(at(offset));
  }
  // The end of the run of non-whitespace that `offset` is in.
  std::size_t runEnd(std::size_t offset) const {
    while (offset < size() && !isSpace(offset)) offset = after(offset);
    return offset;
  }
  bool startsWith(std::size_t offset, std::u16string_view prefix) const {
    return text_.substr(offset).starts_with(prefix);
  }
  std::u16string_view slice(std::size_t start, std::size_t end) const { return text_.substr(start, end - start); }

 private:
  std::u16string_view text_;
};

bool isAsciiLetter(char32_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isAsciiDigit(char32_t c) { return c >= u'0' && c <= u'9'; }
// u_isdigit takes decimal digits of any script, unlike isAsciiDigit, which schemes and ports use.
bool isLabelCharacter(char32_t c) { return isLetter(c) || u_isdigit(static_cast<UChar32>(c)); }
bool isLocalPartCharacter(char32_t c) {
  return isLabelCharacter(c) || c == u'.' || c == u'_' || c == u'%' || c == u'+' || c == u'-';
}
// A character that continues a word, address or handle: no link starts right after one.
bool joinsWord(char32_t c) { return isLocalPartCharacter(c) || c == u'@'; }

// A character after a host that makes it part of some longer name.
bool continuesName(char32_t c) { return c == u'@' || c == u'_' || c == u'-' || c == u'%' || c == u'+'; }

// Quotation marks stop a URL, so a quoted link ends before its closing quote. The ASCII apostrophe
// is not among them: it may stand inside a path, and scanTail drops it only at the end.
bool endsUrl(char32_t c) {
  static constexpr std::u16string_view stops = u"<>\"`\u00AB\u00BB\u2018\u2019\u201C\u201D\u201E\u2039\u203A";
  return isWhitespace(c) || c < 0x20 || c == 0x7F || stops.find(static_cast<char16_t>(c)) != std::u16string_view::npos;
}

// A top-level domain in lower or in upper case: "example.de", "EXAMPLE.DE",
// but not the run-together sentence "home.It".
bool isKnownTopLevelDomain(std::u16string_view label) {
  // A label without ASCII letters has neither case and goes on to the lookup.
  const bool hasLower = std::ranges::any_of(label, [](char16_t c) { return c >= u'a' && c <= u'z'; });
  const bool hasUpper = std::ranges::any_of(label, [](char16_t c) { return c >= u'A' && c <= u'Z'; });
  return !(hasLower && hasUpper) && isTopLevelDomain(lowercased(label));
}

// Offsets count from the start of the whole text. `end` is the end of the last label, or the
// starting offset when there is no label.
struct Domain {
  std::size_t end = 0;
  std::vector<Range> labels;
};

// Dot-separated labels of letters, digits and inner hyphens from `start`.
Domain scanDomain(const Scanner& s, std::size_t start) {
  Domain domain{start, {}};
  std::size_t at = start;
  while (true) {
    const std::size_t labelStart = at;
    // Falls behind `at` while hyphens are read, so that a label never ends in one.
    std::size_t lastLabelCharacterEnd = at;
    while (at < s.size()) {
      const char32_t c = s.at(at);
      if (isLabelCharacter(c)) {
        at = s.after(at);
        lastLabelCharacterEnd = at;
      } else if (c == u'-' && at > labelStart) {
        at = s.after(at);
      } else {
        break;
      }
    }
    // An empty label ends the domain before the dot that led to it: "example.de." gives the labels
    // [0, 7) and [8, 10) and the end 10, leaving the full stop outside.
    if (lastLabelCharacterEnd == labelStart) break;
    domain.labels.push_back({labelStart, lastLabelCharacterEnd});
    domain.end = lastLabelCharacterEnd;
    // Going back over trailing hyphens makes "foo-.com" stop after "foo", since the next character
    // is then '-' and not a dot.
    at = lastLabelCharacterEnd;
    if (at >= s.size() || s.at(at) != u'.') break;
    at = s.after(at);
  }
  return domain;
}

// Turns down numbers such as "3.14", whose last label is not letters, and abbreviations such as
// "e.g.", whose last label is a single unit.
bool hasLetterTopLevelDomain(const Scanner& s, const Domain& domain) {
  if (domain.labels.size() < 2) return false;
  const Range last = domain.labels.back();
  if (last.length() < 2) return false;
  for (std::size_t at = last.start; at < last.end; at = s.after(at)) {
    if (!isLetter(s.at(at))) return false;
  }
  return true;
}

// The end of a path, query or fragment from `start`, without trailing
// sentence punctuation and unbalanced closing brackets.
std::size_t scanTail(const Scanner& s, std::size_t start) {
  std::size_t end = start;
  while (end < s.size() && !endsUrl(s.at(end))) end = s.after(end);
  // Drops one character at a time, since each one may uncover another: "/a_(b))." loses the '.',
  // then one ')' because two close and one opens, and stays at "/a_(b)".
  while (end > start) {
    const char32_t last = s.before(end);
    static constexpr std::u16string_view trailing = u".,;:!?'";
    bool drop = trailing.find(static_cast<char16_t>(last)) != std::u16string_view::npos;
    if (last == u')' || last == u']' || last == u'}') {
      const char16_t open = last == u')' ? u'(' : last == u']' ? u'[' : u'{';
      // Only brackets from `start` on are counted, so the ')' of a link that stands wholly in
      // parentheses has no partner here and is dropped.
      const std::u16string_view tail = s.slice(start, end);
      drop = std::ranges::count(tail, static_cast<char16_t>(last)) > std::ranges::count(tail, open);
    }
    if (!drop) break;
    end = s.backOne(end);
  }
  return end;
}

// Stepping by single units is enough in the scheme, as its characters are all ASCII.
std::optional<std::size_t> schemeLinkEnd(const Scanner& s, std::size_t start) {
  if (start >= s.size() || !isAsciiLetter(s.at(start))) return std::nullopt;
  std::size_t at = start + 1;
  while (at < s.size()) {
    const char32_t c = s.at(at);
    if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != u'+' && c != u'.' && c != u'-') break;
    ++at;
  }
  if (!s.startsWith(at, u"://")) return std::nullopt;
  const std::size_t end = scanTail(s, at + 3);
  // Nothing but punctuation after "://" makes no link.
  if (end == at + 3) return std::nullopt;
  return end;
}

// The local part is read greedily and must run right up to the '@'. The address ends with its
// domain; a port or path is not taken in.
std::optional<std::size_t> emailEnd(const Scanner& s, std::size_t start) {
  std::size_t at = start;
  while (at < s.size() && isLocalPartCharacter(s.at(at))) at = s.after(at);
  if (at == start || at >= s.size() || s.at(at) != u'@') return std::nullopt;
  const Domain domain = scanDomain(s, s.after(at));
  if (!hasLetterTopLevelDomain(s, domain)) return std::nullopt;
  return domain.end;
}

std::optional<std::size_t> hostLinkEnd(const Scanner& s, std::size_t start) {
  const Domain domain = scanDomain(s, start);
  if (!hasLetterTopLevelDomain(s, domain)) return std::nullopt;
  const bool www = domain.labels.size() >= 3 &&
                   equalsIgnoringAsciiCase(s.slice(domain.labels[0].start, domain.labels[0].end), u"www");
  const Range last = domain.labels.back();
  if (!www && !isKnownTopLevelDomain(s.slice(last.start, last.end))) return std::nullopt;

  std::size_t end = domain.end;
  // Rejects the whole host instead of cutting it short: "example.de_old" gives no link to
  // "example.de".
  if (end < s.size() && continuesName(s.at(end))) return std::nullopt;
  // The colon belongs to the link only if a digit follows, so in "example.de: yes" it stays
  // outside.
  if (end + 1 < s.size() && s.at(end) == u':' && isAsciiDigit(s.at(end + 1))) {
    std::size_t port = end + 1;
    while (port < s.size() && isAsciiDigit(s.at(port))) ++port;
    end = port;
  }
  // The tail starts at the separator itself, so for "example.de?" scanTail drops the '?' and the
  // link ends with the host.
  if (end < s.size() && (s.at(end) == u'/' || s.at(end) == u'?' || s.at(end) == u'#')) end = scanTail(s, end);
  return end;
}

}  // namespace

std::vector<Range> linkRanges(std::u16string_view text) {
  const Scanner s(text);
  std::vector<Range> out;
  std::size_t at = 0;
  while (at < s.size()) {
    if (s.isSpace(at)) {
      at = s.after(at);
      continue;
    }
    // Every kind of link needs a '.', '@' or ':' within its run of non-whitespace.
    const std::size_t runEnd = s.runEnd(at);
    if (s.slice(at, runEnd).find_first_of(u".@:") == std::u16string_view::npos) {
      at = runEnd;
      continue;
    }
    const std::size_t runStart = at;
    while (at < runEnd) {
      // The run's start needs no look back, which also keeps before() from being called at offset
      // 0.
      if (at == runStart || !joinsWord(s.before(at))) {
        std::optional<std::size_t> end = schemeLinkEnd(s, at);
        if (!end) end = emailEnd(s, at);
        if (!end) end = hostLinkEnd(s, at);
        if (end) {
          out.push_back({at, *end});
          // A found link is never empty, so this moves forward, and the ranges come out ascending
          // and without overlap.
          at = *end;
          continue;
        }
      }
      at = s.after(at);
    }
  }
  return out;
}

}  // namespace quellmar::text
