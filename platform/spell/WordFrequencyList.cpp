/*
 * Turns the text of an n-gram count file into a sorted, packed word list, then answers how common
 * a word is and which listed words are close to it. Loading runs from read to parse, which folds
 * the apostrophes, collects the counts, sorts and merges them and fills the packed arrays. Both
 * lookups depend on the bytewise order made there: one halves its way through it, the other hands
 * it to wordsWithinEdits.
 */
#include "platform/spell/WordFrequencyList.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <utility>

#include "platform/spell/WordsWithinEdits.h"
#include "platform/text/Utf.h"
#include "platform/util/FileContents.h"
#include "platform/util/Lines.h"

namespace quellmar::platform {

// The typographic apostrophe takes three bytes in UTF-8 and its replacement one, so the result
// never outgrows the space reserved.
std::string countedForm(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    if (utf8.substr(at, 3) == "\u2019") {
      out += '\'';
      at += 3;
    } else {
      out += utf8[at++];
    }
  }
  return out;
}

std::vector<std::pair<std::string_view, double>> wordCounts(std::string_view contents) {
  std::vector<std::pair<std::string_view, double>> counts;
  bool inWords = false;
  for (std::string_view line : lines(contents)) {
    if (line.starts_with('\\')) {
      // Any line that starts with a backslash opens or closes the section: after "\2-grams:"
      // nothing counts until "\1-grams:" comes again.
      inWords = line == "\\1-grams:";
      continue;
    }
    if (!inWords) continue;
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) continue;
    const std::string_view word = line.substr(space + 1);
    // "<s>", "<unk>", "<num>": markers of the model, not words.
    if (word.empty() || word.front() == '<' || word.find(' ') != std::string_view::npos) continue;
    double count = 0;
    // The number must fill everything before the space: "12x word" is skipped, not read as 12.
    const auto [end_, error] = std::from_chars(line.data(), line.data() + space, count);
    if (error != std::errc() || end_ != line.data() + space || count <= 0) continue;
    counts.emplace_back(word, count);
  }
  return counts;
}

std::optional<WordFrequencyList> WordFrequencyList::read(const std::filesystem::path& path) {
  const auto contents = readFileContents(path, largestCountFile);
  if (!contents) return std::nullopt;
  return parse(*contents);
}

std::optional<WordFrequencyList> WordFrequencyList::parse(std::string_view contents) {
  // Views into the copy in countedForm, so that the words are copied once,
  // into the list.
  const std::string counted = countedForm(contents);
  auto counts = wordCounts(counted);
  if (counts.empty()) return std::nullopt;
  // Sorting brings equal words side by side for the merge below and gives the order that
  // perMillion's search needs.
  std::ranges::sort(counts, {}, &std::pair<std::string_view, double>::first);
  const double total = std::accumulate(counts.begin(), counts.end(), 0.0,
                                       [](double sum, const auto& entry) { return sum + entry.second; });
  WordFrequencyList list;
  for (std::size_t i = 0; i < counts.size();) {
    double count = 0;
    const std::string_view word = counts[i].first;
    for (; i < counts.size() && counts[i].first == word; ++i) count += counts[i].second;
    list.offsets_.push_back(static_cast<std::uint32_t>(list.words_.size()));
    list.words_ += word;
    // Counts of 1 and 2 for one word and 5 for another make a total of 8, hence 375000 and 625000
    // per million.
    list.perMillion_.push_back(static_cast<float>(count / total * 1e6));
  }
  // The closing offset gives the last word its end; size() leaves it out.
  list.offsets_.push_back(static_cast<std::uint32_t>(list.words_.size()));
  list.words_.shrink_to_fit();
  list.offsets_.shrink_to_fit();
  list.perMillion_.shrink_to_fit();
  return list;
}

std::string_view WordFrequencyList::wordAt(std::size_t index) const { return PackedWords{words_, offsets_}[index]; }

double WordFrequencyList::perMillion(std::u16string_view word) const {
  const std::string wanted = countedForm(text::toUtf8(word));
  std::size_t low = 0;
  std::size_t high = size();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (wordAt(middle) < wanted) low = middle + 1;
    else high = middle;
  }
  // The search stops at the first word not below the wanted one, which may be past the end or a
  // different word.
  return low < size() && wordAt(low) == wanted ? perMillion_[low] : 0.0;
}

NearWords WordFrequencyList::wordsNear(std::u16string_view word, int maxEdits, std::size_t most) const {
  std::vector<std::size_t> near = wordsWithinEdits(PackedWords{words_, offsets_}, word, maxEdits);
  std::ranges::stable_sort(near, std::ranges::greater{}, [this](std::size_t index) { return perMillion_[index]; });
  NearWords found;
  if (near.size() > most) {
    // Must be read before the resize drops it: with frequencies 9, 5, 4, 1 and `most` 2, this is
    // 4.
    found.commonestLeftOut = perMillion_[near[most]];
    near.resize(most);
  }
  for (std::size_t index : near) found.words.push_back(text::fromUtf8(wordAt(index)));
  return found;
}

}  // namespace quellmar::platform
