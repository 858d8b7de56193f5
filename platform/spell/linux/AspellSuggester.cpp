/*
 * Wraps one Aspell speller per object: open configures and creates it, knows and suggestions query
 * it with words converted to UTF-8, and the destructor frees it.
 */
#include "platform/spell/linux/AspellSuggester.h"

#include <aspell.h>

#include "platform/text/Utf.h"

namespace quellmar::platform {

std::unique_ptr<AspellSuggester> AspellSuggester::open(const std::string& language, AspellSearch search,
                                                       const std::string& size) {
  AspellConfig* config = new_aspell_config();
  aspell_config_replace(config, "lang", language.c_str());
  if (!size.empty()) aspell_config_replace(config, "size", size.c_str());
  // Must agree with the conversions below, which pass and read UTF-8.
  aspell_config_replace(config, "encoding", "utf-8");
  const char* mode = search == AspellSearch::ultra ? "ultra" : search == AspellSearch::normal ? "normal" : "bad-spellers";
  aspell_config_replace(config, "sug-mode", mode);
  AspellCanHaveError* made = new_aspell_speller(config);
  delete_aspell_config(config);
  // The result holds either an error, which is deleted here, or the speller itself, which the new
  // object takes over and must not be deleted here.
  if (aspell_error_number(made) != 0) {
    delete_aspell_can_have_error(made);
    return nullptr;
  }
  return std::unique_ptr<AspellSuggester>(new AspellSuggester(to_aspell_speller(made)));
}

AspellSuggester::~AspellSuggester() { delete_aspell_speller(speller_); }

bool AspellSuggester::knows(std::u16string_view word) {
  const std::string utf8 = text::toUtf8(word);
  // Aspell gives 1 for a word found, 0 for one not found and -1 for an error, so an error counts
  // as unknown.
  return aspell_speller_check(speller_, utf8.data(), static_cast<int>(utf8.size())) == 1;
}

std::vector<std::u16string> AspellSuggester::suggestions(std::u16string_view word) {
  const std::string utf8 = text::toUtf8(word);
  const AspellWordList* list = aspell_speller_suggest(speller_, utf8.data(), static_cast<int>(utf8.size()));
  std::vector<std::u16string> found;
  if (!list) return found;
  AspellStringEnumeration* each = aspell_word_list_elements(list);
  while (const char* suggestion = aspell_string_enumeration_next(each)) found.push_back(text::fromUtf8(suggestion));
  // The enumeration is the caller's to delete; the word list stays the speller's.
  delete_aspell_string_enumeration(each);
  return found;
}

}  // namespace quellmar::platform
