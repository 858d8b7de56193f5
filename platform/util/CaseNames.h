#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quellmar {

// The one table that names the cases of an enumeration stored or logged by
// case name. An enumeration opts in by specialising CaseNameTable with a
// `static constexpr CaseNames<Enum, N> names{...}` in declaration order;
// rawValue, fromRawValue and allCases then work for it.
template <typename Enum, std::size_t Count>
class CaseNames {
 public:
  using Entry = std::pair<Enum, std::string_view>;

  constexpr explicit CaseNames(std::array<Entry, Count> entries) : entries_(entries) {}

  constexpr std::string_view name(Enum value) const {
    for (const auto& [e, n] : entries_)
      if (e == value) return n;
    return {};
  }

  constexpr std::optional<Enum> value(std::string_view name) const {
    for (const auto& [e, n] : entries_)
      if (n == name) return e;
    return std::nullopt;
  }

  constexpr std::array<Enum, Count> all() const {
    std::array<Enum, Count> out{};
    for (std::size_t i = 0; i < Count; ++i) out[i] = entries_[i].first;
    return out;
  }

 private:
  std::array<Entry, Count> entries_;
};

template <typename Enum>
struct CaseNameTable;

template <typename Enum>
concept NamedCases = requires { CaseNameTable<Enum>::names; };

// The case name of `value`.
template <NamedCases Enum>
constexpr std::string_view rawValue(Enum value) {
  return CaseNameTable<Enum>::names.name(value);
}

// The case whose name is exactly `name`, else none.
template <NamedCases Enum>
constexpr std::optional<Enum> fromRawValue(std::string_view name) {
  return CaseNameTable<Enum>::names.value(name);
}

// Every case in declaration order.
template <NamedCases Enum>
constexpr auto allCases() {
  return CaseNameTable<Enum>::names.all();
}

// "<case name>: <detail>", or the case name alone without a detail, as
// errors of an enumerated kind describe themselves.
template <NamedCases Enum>
std::string describedCase(Enum value, std::string_view detail) {
  std::string text(rawValue(value));
  if (!detail.empty()) text.append(": ").append(detail);
  return text;
}

}  // namespace quellmar
