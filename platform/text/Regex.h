#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/text/Range.h"

namespace quellmar::text {

// An ICU regular expression (no flags). Matching keeps no state in it, so
// one expression may serve several threads.
class Regex {
 public:
  // None when `pattern` does not compile.
  static std::optional<Regex> compile(std::u16string_view pattern);

  Regex(Regex&&) noexcept;
  Regex& operator=(Regex&&) noexcept;
  ~Regex();

  // The UTF-16 range of every match in `text`, left to right, each search
  // going on after the end of the previous match. A search that backtracks
  // out of bounds (more engine steps than about 200 per character of
  // `text`) ends the list there: pathological input cannot hang the caller.
  std::vector<Range> matches(std::u16string_view text) const;

 private:
  struct Compiled;
  explicit Regex(std::unique_ptr<Compiled> compiled);

  std::unique_ptr<Compiled> compiled_;
};

}  // namespace quellmar::text
