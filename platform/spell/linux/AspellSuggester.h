#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct AspellSpeller;

namespace quellmar::platform {

// How hard Aspell looks for suggestions: `ultra` tries the words one slip
// away in sound or spelling, `normal` two (several times slower, and on our
// typos no better once the suggestions are ranked by typoCost),
// `badSpellers` further still, ranked for sound (slower again).
enum class AspellSearch { ultra, normal, badSpellers };

// One GNU Aspell dictionary, asked whether it knows a word and for
// suggestions, words in UTF-8. Not safe to share between threads without a
// lock.
class AspellSuggester {
 public:
  // The suggester of the dictionary `language` names ("en_US", "pt_PT"),
  // none when it is not installed. `size` picks one of the word lists of a
  // language that has several ("40", the common words of "fr"); empty for
  // Aspell's default.
  static std::unique_ptr<AspellSuggester> open(const std::string& language, AspellSearch search = AspellSearch::ultra,
                                               const std::string& size = {});
  ~AspellSuggester();
  AspellSuggester(const AspellSuggester&) = delete;
  AspellSuggester& operator=(const AspellSuggester&) = delete;

  bool knows(std::u16string_view word);

  // Aspell's corrections for `word`, best first.
  std::vector<std::u16string> suggestions(std::u16string_view word);

 private:
  explicit AspellSuggester(AspellSpeller* speller) : speller_(speller) {}
  AspellSpeller* speller_;
};

}  // namespace quellmar::platform
