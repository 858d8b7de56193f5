#include "platform/text/Regex.h"

#include <unicode/regex.h>

#include <algorithm>

#include "platform/text/IcuString.h"

namespace quellmar::text {

namespace {

// ICU counts its time limit in units of 10,000 engine steps, per search.
// About 200 steps per character of text, and never fewer than a million,
// is far above what ordinary text needs (a handful) and caps quadratic
// backtracking over long runs.
int32_t stepLimit(std::size_t textLength) {
  constexpr std::size_t charactersPerUnit = 50;
  constexpr std::size_t minimumUnits = 100;
  return static_cast<int32_t>(std::min<std::size_t>(std::max(minimumUnits, textLength / charactersPerUnit), INT32_MAX));
}

}  // namespace

struct Regex::Compiled {
  std::unique_ptr<icu::RegexPattern> pattern;
};

Regex::Regex(std::unique_ptr<Compiled> compiled) : compiled_(std::move(compiled)) {}
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;
Regex::~Regex() = default;

std::optional<Regex> Regex::compile(std::u16string_view pattern) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError where{};
  std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(detail::alias(pattern), 0, where, status));
  if (U_FAILURE(status) || !compiled) return std::nullopt;
  return Regex(std::make_unique<Compiled>(Compiled{std::move(compiled)}));
}

std::vector<Range> Regex::matches(std::u16string_view text) const {
  // The matcher refers to `input`, which refers to `text`: both outlive it.
  const icu::UnicodeString input = detail::alias(text);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(input, status));
  if (U_FAILURE(status) || !matcher) return {};
  matcher->setTimeLimit(stepLimit(text.size()), status);

  std::vector<Range> out;
  while (U_SUCCESS(status) && matcher->find(status)) {
    const int32_t start = matcher->start(status);
    const int32_t end = matcher->end(status);
    if (U_FAILURE(status)) break;
    out.push_back({static_cast<std::size_t>(start), static_cast<std::size_t>(end)});
  }
  return out;
}

}  // namespace quellmar::text
