#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "platform/spell/SpellChecker.h"

namespace quellmar::platform {

// A spell checker for tests: it offers the languages it is given, knows in
// each exactly the words it is taught (and every learned word), and records
// every call it receives. Words are split as the real checker splits them.
class FakeSpellChecker final : public SpellChecker {
 public:
  enum class Operation {
    availableLanguages,
    checkSpelling,
    isWord,
    isListedWord,
    suggestions,
    frequency,
    unload,
    hasLearnedWord,
    learnWord,
    unlearnWord
  };

  struct Call {
    Operation operation;
    std::u16string text;    // the string or word asked about
    std::string language;   // for the calls that name one
    friend bool operator==(const Call&, const Call&) = default;
  };

  explicit FakeSpellChecker(std::vector<std::string> languages = {"en_US", "de_DE", "fr", "es_ES", "it_IT", "nl",
                                                                  "pt_BR", "pt_PT"});

  void setLanguages(std::vector<std::string> languages);
  void addKnownWords(const std::string& language, std::initializer_list<std::u16string_view> words);
  void addLearnedWords(std::initializer_list<std::u16string_view> words);
  // What isListedWord knows of `language`, apart from its known words.
  void addListedWords(const std::string& language, std::initializer_list<std::u16string_view> words);
  // What suggestions() gives for `word` in `language`.
  void setSuggestions(const std::string& language, std::u16string_view word, std::vector<std::u16string> suggestions);
  // What frequency() gives for `word` in `language` (else 0).
  void setFrequency(const std::string& language, std::u16string_view word, double perMillion);

  std::vector<Call> calls() const;
  // The strings handed to checkSpelling, in order.
  std::vector<std::u16string> checkedStrings() const;
  void clearCalls();
  // Runs at the start of every call (before the fake's own lock is taken).
  void setOnCall(std::function<void()> onCall);

  std::vector<std::string> availableLanguages() override;
  std::optional<text::Range> checkSpelling(std::u16string_view text, std::size_t start,
                                           std::string_view language) override;
  bool isWord(std::u16string_view word, std::string_view language) override;
  // The words listed for the language (addListedWords), not the known ones.
  bool isListedWord(std::u16string_view word, std::string_view language) override;
  std::vector<std::u16string> suggestions(std::u16string_view word, std::string_view language) override;
  // The fake has no common words: always none.
  NearWords commonWordSuggestions(std::u16string_view word, std::string_view language) override;
  double frequency(std::u16string_view word, std::string_view language) override;
  // Only recorded: the fake's words stay.
  void unload(std::string_view language) override;
  bool hasLearnedWord(std::u16string_view word) override;
  bool learnWord(std::u16string_view word) override;
  bool unlearnWord(std::u16string_view word) override;

 private:
  void record(Operation operation, std::u16string_view text, std::string_view language = {});

  mutable std::mutex mutex_;
  std::function<void()> onCall_;
  std::vector<std::string> languages_;
  std::map<std::string, std::set<std::u16string, std::less<>>, std::less<>> known_;
  std::map<std::string, std::set<std::u16string, std::less<>>, std::less<>> listed_;
  std::set<std::u16string, std::less<>> learned_;
  std::map<std::pair<std::string, std::u16string>, std::vector<std::u16string>> suggestions_;
  std::map<std::pair<std::string, std::u16string>, double> frequencies_;
  std::vector<Call> calls_;
};

}  // namespace quellmar::platform
