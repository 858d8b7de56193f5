/*
 * Builds percent-encoded links to a new-issue form and refuses those that are too long or not
 * shaped like a link. Both link functions end in issueURL(), so the length limit and the link
 * check hold for a shortened title as well.
 */
#include "history/IssueLink.h"

#include <array>

#include "platform/text/Graphemes.h"
#include "platform/text/Utf.h"
#include "platform/util/PercentEncoding.h"

namespace quellmar {

namespace {

constexpr std::string_view unreserved = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
// "%" must be here, since the link is checked after its values were encoded.
constexpr std::string_view otherLinkCharacters = ":/?#[]@!$&'()*+,;=%";

constexpr std::array<bool, 256> byteSet(std::initializer_list<std::string_view> parts) {
  std::array<bool, 256> set{};
  for (std::string_view part : parts)
    for (char c : part) set[static_cast<unsigned char>(c)] = true;
  return set;
}

constexpr auto linkBytes = byteSet({unreserved, otherLinkCharacters});

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A scheme ("https:") followed by characters a link may hold.
bool isLink(std::string_view text) {
  const std::size_t colon = text.find(':');
  // The scheme needs at least one character before the colon and must begin with a letter.
  if (colon == std::string_view::npos || colon == 0 || !isAsciiLetter(text[0])) return false;
  for (char c : text.substr(1, colon - 1))
    if (!isAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  for (char c : text)
    if (!linkBytes[static_cast<unsigned char>(c)]) return false;
  return true;
}

}  // namespace

std::string percentEncoded(std::u16string_view text) {
  // A lone surrogate makes the whole value empty; the link is still built, with nothing after
  // "title=".
  if (!text::isWellFormed(text)) return {};
  return platform::percentEncoded(text::toUtf8(text));
}

std::optional<std::string> issueURL(std::u16string_view title, std::optional<std::u16string_view> body,
                                    std::string_view address) {
  std::string link = std::string(address) + "title=" + percentEncoded(title);
  if (body) link += "&body=" + percentEncoded(*body);
  // Exactly 6000 characters still pass.
  if (text::graphemeCount(text::fromUtf8(link)) > issueLinkLimit) return std::nullopt;
  if (!isLink(link)) return std::nullopt;
  return link;
}

std::optional<std::string> titleOnlyIssueURL(std::u16string_view title, std::string_view address) {
  if (auto link = issueURL(title, std::nullopt, address)) return link;
  constexpr std::u16string_view ellipsis = u"\u2026";
  // The fixed parts are reserved first. The ellipsis encodes to "%E2%80%A6", 9 characters, so a
  // 50-character address leaves 6000 - 50 - 6 - 9 = 5935 for the title.
  std::size_t length = address.size() + std::string_view("title=").size() + percentEncoded(ellipsis).size();
  std::size_t kept = 0;
  for (const text::Range character : text::graphemeRanges(title)) {
    length += percentEncoded(text::slice(title, character)).size();
    // Stopping before kept moves on leaves the cut at the end of the last whole character that
    // fits; an "é" of two UTF-8 bytes costs 6.
    if (length > issueLinkLimit) break;
    kept = character.end;
  }
  // An address that is not a link also gets this far, and fails here again.
  return issueURL(std::u16string(title.substr(0, kept)) + std::u16string(ellipsis), std::nullopt, address);
}

}  // namespace quellmar
