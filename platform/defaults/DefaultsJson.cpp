/*
 * Converts settings between JSON text and DefaultsValue trees. decodeSettings parses the bytes and
 * runs decodeValue on each top-level member; a member that fails is looked up again in the raw
 * bytes by memberTexts, so that its exact text survives. encodeSettings turns values back with
 * encodeValue and merges those raw texts in unchanged. The helpers that scan raw text rely on the
 * parser having accepted it first.
 */
#include "platform/defaults/DefaultsJson.h"

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace quellmar::platform {

namespace {

using Json = nlohmann::json;
using Date = DefaultsValue::Date;

constexpr std::string_view dateTag = "$date";

std::string dateText(Date date) {
  using namespace std::chrono;
  // Rounding down keeps the time of day from going negative before 1970: one microsecond before
  // the epoch gives 1969-12-31T23:59:59.999999Z.
  const auto day = floor<days>(date);
  const year_month_day ymd{day};
  const hh_mm_ss time{date - day};
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z", static_cast<int>(ymd.year()),
                     static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), time.hours().count(),
                     time.minutes().count(), time.seconds().count(), time.subseconds().count());
}

std::optional<Date> parseDate(const std::string& text) {
  using namespace std::chrono;
  int y = 0;
  unsigned mo = 0, d = 0, h = 0, mi = 0, s = 0, micro = 0;
  int consumed = 0;
  // sscanf counts seven numbers before it reaches the Z, so 7 alone does not prove the Z is there.
  // %n is stored only after the Z matches; otherwise consumed stays 0 and differs from the size,
  // as it also does when text follows the Z.
  if (std::sscanf(text.c_str(), "%4d-%2u-%2uT%2u:%2u:%2u.%6uZ%n", &y, &mo, &d, &h, &mi, &s, &micro, &consumed) != 7 ||
      static_cast<std::size_t>(consumed) != text.size())
    return std::nullopt;
  const year_month_day ymd{year{y}, month{mo}, day{d}};
  if (!ymd.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
  return sys_days{ymd} + hours{h} + minutes{mi} + seconds{s} + microseconds{micro};
}

// Recurses through arrays and objects; one null at any depth makes the whole value nullopt, so the
// caller never gets a value with parts left out.
std::optional<DefaultsValue> decodeValue(const Json& json) {
  switch (json.type()) {
    case Json::value_t::boolean: return DefaultsValue::boolean(json.get<bool>());
    case Json::value_t::number_integer: return DefaultsValue::integer(json.get<std::int64_t>());
    // The parser gives integers without a minus sign this type. Up to 9223372036854775807 they fit
    // the signed integer; 9223372036854775808 becomes a double.
    case Json::value_t::number_unsigned: {
      const auto value = json.get<std::uint64_t>();
      if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return DefaultsValue::integer(static_cast<std::int64_t>(value));
      return DefaultsValue::floating(static_cast<double>(value));
    }
    case Json::value_t::number_float: return DefaultsValue::floating(json.get<double>());
    case Json::value_t::string: return DefaultsValue::string(json.get<std::string>());
    case Json::value_t::array: {
      DefaultsValue::Array items;
      for (const auto& element : json) {
        auto item = decodeValue(element);
        if (!item) return std::nullopt;
        items.push_back(std::move(*item));
      }
      return DefaultsValue::array(std::move(items));
    }
    case Json::value_t::object: {
      // A lone $date string that parseDate rejects, such as "soon", falls through and stays an
      // ordinary dictionary.
      if (json.size() == 1 && json.contains(dateTag) && json[dateTag].is_string())
        if (auto date = parseDate(json[dateTag].get<std::string>())) return DefaultsValue::date(*date);
      DefaultsValue::Dictionary entries;
      for (const auto& [key, element] : json.items()) {
        auto entry = decodeValue(element);
        if (!entry) return std::nullopt;
        entries.emplace(key, std::move(*entry));
      }
      return DefaultsValue::dictionary(std::move(entries));
    }
    default: return std::nullopt;  // null, binary, discarded
  }
}

std::expected<Json, std::string> encodeValue(const DefaultsValue& value) {
  return std::visit(
      [](const auto& stored) -> std::expected<Json, std::string> {
        using T = std::decay_t<decltype(stored)>;
        if constexpr (std::is_same_v<T, double>) {
          // JSON has no form for NaN or infinity; the library would write null, which decodeValue
          // refuses.
          if (!std::isfinite(stored)) return std::unexpected("a number that is not finite");
          return Json(stored);
        } else if constexpr (std::is_same_v<T, Date>) {
          return Json{{dateTag, dateText(stored)}};
        } else if constexpr (std::is_same_v<T, DefaultsValue::Array>) {
          // Starting from an explicit array makes an empty one encode as [], where a default Json
          // would be null.
          Json items = Json::array();
          for (const auto& item : stored) {
            auto json = encodeValue(item);
            if (!json) return json;
            items.push_back(std::move(*json));
          }
          return items;
        } else if constexpr (std::is_same_v<T, DefaultsValue::Dictionary>) {
          Json entries = Json::object();
          for (const auto& [key, entry] : stored) {
            auto json = encodeValue(entry);
            if (!json) return json;
            entries[key] = std::move(*json);
          }
          return entries;
        } else {
          return Json(stored);
        }
      },
      value.storage());
}

constexpr std::string_view jsonWhitespace = " \t\n\r";

// The end of the string that starts at `at` (its opening quote).
std::size_t endOfString(std::string_view text, std::size_t at) {
  // A backslash skips the character after it, so in "a\"b" the inner quote does not end the
  // string, and the result is 6 when `at` is 0.
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] == '\\') ++i;
    else if (text[i] == '"') return i + 1;
  }
  return text.size();
}

// The end of the JSON value that starts at `at`.
std::size_t endOfValue(std::string_view text, std::size_t at) {
  if (text[at] == '"') return endOfString(text, at);
  // A number, true, false or null runs to the next delimiter; min turns npos into the end of the
  // text.
  if (text[at] != '{' && text[at] != '[') return std::min(text.find_first_of(",}]\t\n\r ", at), text.size());
  int depth = 0;
  for (std::size_t i = at; i < text.size(); ++i) {
    if (text[i] == '"') {
      // Brackets inside strings must not change the depth. The minus one makes up for the loop's
      // ++i: in {"a":"}"} the string at 5 ends at 8, and the loop goes on at 8, the closing brace.
      i = endOfString(text, i) - 1;
    } else if (text[i] == '{' || text[i] == '[') {
      ++depth;
    } else if ((text[i] == '}' || text[i] == ']') && --depth == 0) {
      return i + 1;
    }
  }
  return text.size();
}

// Each member of the top-level object of `text`, a document already read
// as valid JSON, with its value's text; a later duplicate replaces an
// earlier one, as the parser does.
std::map<std::string, std::string_view, std::less<>> memberTexts(std::string_view text) {
  std::map<std::string, std::string_view, std::less<>> members;
  std::size_t at = text.find('{');
  while (at < text.size()) {
    at = text.find_first_not_of(jsonWhitespace, at + 1);  // past '{' or ','
    if (at == std::string_view::npos || text[at] != '"') break;  // '}'
    const std::size_t keyEnd = endOfString(text, at);
    const Json key = Json::parse(text.substr(at, keyEnd - at), nullptr, /*allow_exceptions=*/false);
    if (!key.is_string()) break;
    const std::size_t valueStart = text.find_first_not_of(jsonWhitespace, text.find(':', keyEnd) + 1);
    const std::size_t valueEnd = endOfValue(text, valueStart);
    members.insert_or_assign(key.get<std::string>(), text.substr(valueStart, valueEnd - valueStart));
    at = text.find_first_not_of(jsonWhitespace, valueEnd);
  }
  return members;
}

}  // namespace

std::expected<SettingsFile, std::string> decodeSettings(std::string_view bytes) {
  if (bytes.size() > maximumSettingsFileSize) return std::unexpected("the file is larger than 1 MB");
  // The parser keeps its own stack; refusing deep values as they start keeps
  // the document, and every recursion over it, shallow.
  bool tooDeep = false;
  const Json::parser_callback_t depthLimit = [&tooDeep](int depth, Json::parse_event_t event, Json&) {
    // The file's own object starts at depth 0, so depths 0 to 63 pass and a 65th level sets the
    // flag.
    if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
        depth >= maximumSettingsDepth)
      tooDeep = true;
    return !tooDeep;
  };
  Json json = Json::parse(bytes, depthLimit, /*allow_exceptions=*/false);
  // A syntax error leaves a discarded value, but so can the depth limit; the flag decides which
  // reason is given, before is_object looks at a value that may have been pruned.
  if (json.is_discarded() && !tooDeep) return std::unexpected("the file is not UTF-8 JSON");
  if (tooDeep) return std::unexpected(fmt::format("the file nests deeper than {} levels", maximumSettingsDepth));
  if (!json.is_object()) return std::unexpected("the file holds no JSON object");
  SettingsFile settings;
  std::vector<std::string> others;
  for (const auto& [key, element] : json.items()) {
    if (auto value = decodeValue(element))
      settings.values.emplace(key, std::move(*value));
    else
      others.push_back(key);
  }
  // The second scan is needed only when a value failed: for {"a": [1, null]} the key a lands in
  // otherKeys with the text [1, null].
  if (!others.empty()) {
    const auto texts = memberTexts(bytes);
    for (auto& key : others) {
      const auto found = texts.find(key);
      if (found != texts.end()) settings.otherKeys.emplace(std::move(key), found->second);
    }
  }
  return settings;
}

std::expected<std::string, std::string> encodeSettings(const SettingsFile& settings) {
  // Each member's value text, nested lines indented one step further.
  std::map<std::string_view, std::string> members;
  for (const auto& [key, value] : settings.values) {
    auto json = encodeValue(value);
    if (!json) return std::unexpected(json.error());
    std::string text;
    // dump escapes line breaks inside strings, so only layout is indented here. The replace
    // handler writes U+FFFD for invalid UTF-8 instead of throwing.
    for (const char c : json->dump(2, ' ', false, Json::error_handler_t::replace)) {
      text += c;
      if (c == '\n') text += "  ";
    }
    members.emplace(key, std::move(text));
  }
  // Raw texts go in as they are, since indenting them again would shift them further with each
  // save. emplace keeps an entry already there, so a key in both maps is written once, from
  // values.
  for (const auto& [key, text] : settings.otherKeys) members.emplace(key, text);
  std::string text = "{";
  std::string_view separator = "\n  ";
  for (const auto& [key, value] : members) {
    text += separator;
    text += Json(key).dump(-1, ' ', false, Json::error_handler_t::replace) + ": " + value;
    separator = ",\n  ";
  }
  text += members.empty() ? "}\n" : "\n}\n";
  if (text.size() > maximumSettingsFileSize) return std::unexpected("the settings would be larger than 1 MB");
  return text;
}

}  // namespace quellmar::platform
