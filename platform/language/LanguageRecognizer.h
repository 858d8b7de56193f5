#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quellmar::platform {

// A language and how likely the text is in it (0 to 1).
struct LanguageHypothesis {
  std::string language;  // ISO 639-1 code: "en", "de", ...
  double probability = 0;
  friend bool operator==(const LanguageHypothesis&, const LanguageHypothesis&) = default;
};

// Reads which language a text is in. One recogniser serves one text: set
// the constraints, process the string, then ask.
class LanguageRecognizer {
 public:
  LanguageRecognizer() = default;
  virtual ~LanguageRecognizer() = default;
  LanguageRecognizer(const LanguageRecognizer&) = delete;
  LanguageRecognizer& operator=(const LanguageRecognizer&) = delete;

  // Limits every answer to these languages (ISO 639-1 codes); none set means
  // any language.
  virtual void setLanguageConstraints(std::vector<std::string> languages) = 0;
  virtual void processString(std::u16string_view text) = 0;
  // The language the text is most likely in; none when nothing could be read.
  virtual std::optional<std::string> dominantLanguage() const = 0;
  // At most `maximum` hypotheses, the most likely first.
  virtual std::vector<LanguageHypothesis> languageHypotheses(std::size_t maximum) const = 0;
};

// A new recogniser: what a LanguageRecognizerOverride installed, else what
// installLanguageRecognizers() installed. Ends the process when neither did.
std::unique_ptr<LanguageRecognizer> makeLanguageRecognizer();

using LanguageRecognizerFactory = std::function<std::unique_ptr<LanguageRecognizer>()>;

// Makes makeLanguageRecognizer() use `factory` for the rest of the process;
// the composition root installs the platform's this way, before any other
// thread runs.
void installLanguageRecognizers(std::unique_ptr<LanguageRecognizer> (*factory)());

// Makes makeLanguageRecognizer() use `factory` while it lives (tests put a
// fake or the platform's in place this way). Make and end it while no other
// thread makes recognisers.
class LanguageRecognizerOverride {
 public:
  explicit LanguageRecognizerOverride(LanguageRecognizerFactory factory);
  ~LanguageRecognizerOverride();
  LanguageRecognizerOverride(const LanguageRecognizerOverride&) = delete;
  LanguageRecognizerOverride& operator=(const LanguageRecognizerOverride&) = delete;

 private:
  LanguageRecognizerFactory factory_;
  const LanguageRecognizerFactory* previous_;
};

}  // namespace quellmar::platform
