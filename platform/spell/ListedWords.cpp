/*
 * Reduces a word-count file to a sorted array of hashes and answers membership by binary search.
 * parse and contains must put words through the same countedForm and hashOf, or listed words would
 * be missed. The hashes stay in memory, so std::hash need not give the same values in another
 * build.
 */
#include "platform/spell/ListedWords.h"

#include <algorithm>
#include <functional>
#include <string>

#include "platform/spell/WordFrequencyList.h"
#include "platform/text/Utf.h"
#include "platform/util/FileContents.h"

namespace quellmar::platform {

namespace {

std::uint32_t hashOf(std::string_view countedWord) {
  return static_cast<std::uint32_t>(std::hash<std::string_view>{}(countedWord));
}

}  // namespace

std::optional<ListedWords> ListedWords::read(const std::filesystem::path& path) {
  const auto contents = readFileContents(path, largestCountFile);
  if (!contents) return std::nullopt;
  return parse(*contents);
}

std::optional<ListedWords> ListedWords::parse(std::string_view contents) {
  const std::string counted = countedForm(contents);
  const auto counts = wordCounts(counted);
  if (counts.empty()) return std::nullopt;
  ListedWords list;
  list.hashes_.reserve(counts.size());
  for (const auto& [word, count] : counts) list.hashes_.push_back(hashOf(word));
  // Both later steps need the order: unique drops only neighbouring repeats, and contains searches
  // by halves.
  std::ranges::sort(list.hashes_);
  const auto repeated = std::ranges::unique(list.hashes_);
  list.hashes_.erase(repeated.begin(), repeated.end());
  list.hashes_.shrink_to_fit();
  return list;
}

bool ListedWords::contains(std::u16string_view word) const {
  return std::ranges::binary_search(hashes_, hashOf(countedForm(text::toUtf8(word))));
}

}  // namespace quellmar::platform
