/*
 * Parses the hub's JSON answer for a revision into a commit and a list of distinct file names.
 * ListingReader collects the raw values while nlohmann's SAX parser runs, using the nesting depth
 * to tell which value it is at. RevisionListing::parse() then checks what was collected and throws
 * on the first thing wrong, so one bad name refuses the whole listing.
 */
#include "platform/hub/RevisionListing.h"

#include <fmt/core.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_set>
#include <vector>

#include "platform/hub/HubError.h"
#include "platform/hub/SafeRelativePath.h"

namespace quellmar::platform {
namespace {

bool isCommitHash(std::string_view text) {
  return text.size() >= 40 && text.size() <= 64 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A printable form of a hostile name for an error text.
std::string printable(std::string_view name) {
  // A newline, for example, comes out as \x0a. The loop variable is unsigned so that bytes from
  // 0x80 up do not count as control characters; they pass unchanged.
  std::string out;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F)
      out += fmt::format("\\x{:02x}", c);
    else
      out += static_cast<char>(c);
  }
  return "\"" + out + "\"";
}

// Reads the listing as it is parsed, keeping only the commit and the file
// names: "sha" and "siblings" of the top object, "rfilename" of each entry
// (the last of a key that is repeated). A building of the whole document
// would take twice as long.
class ListingReader final : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool isObject = false;
  std::optional<std::string> sha;
  // An entry without a name as none.
  std::optional<std::vector<std::optional<std::string>>> siblings;
  // Set by the first entry beyond the limit; later names are then dropped while parsing goes on.
  bool tooMany = false;

  bool null() override { return value(Kind::scalar, nullptr); }
  bool boolean(bool) override { return value(Kind::scalar, nullptr); }
  bool number_integer(number_integer_t) override { return value(Kind::scalar, nullptr); }
  bool number_unsigned(number_unsigned_t) override { return value(Kind::scalar, nullptr); }
  bool number_float(number_float_t, const string_t&) override { return value(Kind::scalar, nullptr); }
  bool string(string_t& text) override { return value(Kind::scalar, &text); }
  bool binary(binary_t&) override { return value(Kind::scalar, nullptr); }
  bool start_object(std::size_t) override {
    value(Kind::object, nullptr);
    ++depth_;
    // Returning false stops the parser, so a document whose top value is an array ends at its
    // first bracket.
    return isObject;
  }
  bool start_array(std::size_t) override {
    value(Kind::array, nullptr);
    ++depth_;
    return isObject;
  }
  bool key(string_t& key) override {
    // Depth 1 is inside the top object, 2 inside the siblings array and 3 inside one of its
    // entries. Keys at other depths are ignored.
    if (depth_ == 1) topKey_ = std::move(key);
    if (depth_ == 3) entryKey_ = std::move(key);
    return true;
  }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  enum class Kind { scalar, object, array };

  // A value begins at the current depth (before a container's own level).
  bool value(Kind kind, std::string* text) {
    if (depth_ == 0) {
      isObject = kind == Kind::object;
    } else if (depth_ == 1 && topKey_ == "sha") {
      // A "sha" that is not a string resets the value, so it later counts as missing.
      sha = text ? std::optional(std::move(*text)) : std::nullopt;
    } else if (depth_ == 1 && topKey_ == "siblings") {
      inSiblings_ = kind == Kind::array;
      // A repeated "siblings" key starts over with an empty list, and the limit is counted anew.
      siblings = inSiblings_ ? std::optional(std::vector<std::optional<std::string>>()) : std::nullopt;
      tooMany = false;
    } else if (depth_ == 2 && inSiblings_) {
      inEntry_ = kind == Kind::object;
      entryKey_.clear();
      if (siblings->size() == RevisionListing::maximumFiles) tooMany = true;
      // The entry is added without a name, which "rfilename" fills in later. An entry that has
      // none, or is no object, stays empty and makes parse() throw.
      if (!tooMany) siblings->emplace_back();
    } else if (depth_ == 3 && inEntry_ && entryKey_ == "rfilename" && !tooMany) {
      // inEntry_ keeps out an "rfilename" at the same depth under some other top key.
      siblings->back() = text ? std::optional(std::move(*text)) : std::nullopt;
    }
    return true;
  }

  bool close() {
    --depth_;
    // The flags fall as their container closes, so values that follow at the same depths are not
    // taken for file entries.
    if (depth_ == 1) inSiblings_ = false;
    if (depth_ == 2) inEntry_ = false;
    return true;
  }

  int depth_ = 0;
  std::string topKey_;
  std::string entryKey_;
  bool inSiblings_ = false;
  bool inEntry_ = false;
};

}  // namespace

RevisionListing RevisionListing::parse(std::string_view json) {
  ListingReader reader;
  // A lone scalar such as 42 parses without error, so isObject is checked as well.
  if (!nlohmann::json::sax_parse(json, &reader) || !reader.isObject)
    throw HubError(HubErrorKind::invalidListing, "the file listing is not a JSON object");
  if (!reader.sha) throw HubError(HubErrorKind::invalidListing, "the file listing names no commit");
  if (!reader.siblings) throw HubError(HubErrorKind::invalidListing, "the file listing has no file list");
  // Repeated names count towards the limit, as they are dropped only below.
  if (reader.tooMany)
    throw HubError(HubErrorKind::invalidListing,
                   fmt::format("the file listing names more than {} files", maximumFiles));

  RevisionListing listing;
  listing.commit = std::move(*reader.sha);
  if (!isCommitHash(listing.commit))
    throw HubError(HubErrorKind::unsafeName, "the listing's commit " + printable(listing.commit) + " is no commit hash");
  // Views into the listing's files, which the reservation keeps in place.
  std::unordered_set<std::string_view> seen;
  seen.reserve(reader.siblings->size());
  listing.files.reserve(reader.siblings->size());
  for (auto& name : *reader.siblings) {
    if (!name) throw HubError(HubErrorKind::invalidListing, "a file entry has no name");
    if (!isSafeRelativePath(*name)) throw HubError(HubErrorKind::unsafeName, "refused the file name " + printable(*name));
    if (seen.contains(*name)) continue;
    // The name is moved first and its view taken from the list, since a view of the moved-from
    // string would not keep its text.
    listing.files.push_back(std::move(*name));
    seen.insert(listing.files.back());
  }
  return listing;
}

}  // namespace quellmar::platform
