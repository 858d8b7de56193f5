/*
 * Decides which history entries the window shows, what its menus offer and how its count line
 * reads. The menus are derived from the entries passed in, so they offer only values that occur
 * there. The show filter's includes() serves both matches() and countText(), which keeps one
 * meaning of a changed entry for filtering and counting.
 */
#include "history/HistoryFilters.h"

#include <algorithm>
#include <set>

#include "platform/text/LocalizedOrder.h"
#include "platform/text/Utf.h"

namespace quellmar {

bool HistoryFilters::matches(const CorrectionHistory::Entry& entry) const {
  // Both sides are optionals, so an entry without an identifier differs from a chosen one and is
  // rejected.
  if (app && entry.bundleID != app) return false;
  if (language && std::ranges::find(entry.outcome.languages, *language) == entry.outcome.languages.end()) return false;
  return includes(show, entry);
}

std::vector<std::string> appChoices(std::span<const CorrectionHistory::Entry> entries,
                                    const std::function<std::u16string(const std::string&)>& nameOf) {
  // The set removes duplicates, so nameOf runs once per identifier, and it hands them on in
  // identifier order.
  std::set<std::string> distinct;
  for (const CorrectionHistory::Entry& entry : entries)
    if (entry.bundleID) distinct.insert(*entry.bundleID);
  std::vector<std::pair<std::u16string, std::string>> named;
  for (const std::string& bundleID : distinct) named.emplace_back(nameOf(bundleID), bundleID);
  // Stability matters when two identifiers share a name: they stay in identifier order, so the
  // menu does not depend on the order of the entries.
  std::ranges::stable_sort(named, [](const auto& a, const auto& b) { return text::localizedCaseInsensitiveLess(a.first, b.first); });
  std::vector<std::string> out;
  for (auto& [name, bundleID] : named) out.push_back(std::move(bundleID));
  return out;
}

std::vector<CorrectionLanguage> languageChoices(std::span<const CorrectionHistory::Entry> entries) {
  std::vector<CorrectionLanguage> out;
  // Walking the cases rather than the entries gives the fixed order and lists each language once.
  for (const CorrectionLanguage language : allCases<CorrectionLanguage>()) {
    const bool used = std::ranges::any_of(entries, [&](const CorrectionHistory::Entry& entry) {
      return std::ranges::find(entry.outcome.languages, language) != entry.outcome.languages.end();
    });
    if (used) out.push_back(language);
  }
  return out;
}

std::u16string countText(std::size_t shown, std::span<const CorrectionHistory::Entry> entries) {
  const auto number = [](std::size_t n) { return text::fromUtf8(std::to_string(n)); };
  // Only the numbers are compared, so a filter that every entry passes reads as unfiltered: 4 of
  // 10 gives "4 of 10", but 10 of 10 with 7 changed gives "7 corrections, 3 runs without changes".
  if (shown != entries.size()) return number(shown) + u" of " + number(entries.size());
  const auto corrections = static_cast<std::size_t>(
      std::ranges::count_if(entries, [](const auto& entry) { return includes(ShowFilter::changed, entry); }));
  std::u16string text = corrections == 0   ? std::u16string(u"No corrections")
                        : corrections == 1 ? std::u16string(u"1 correction")
                                           : number(corrections) + u" corrections";
  // A run that changed nothing is kept for what it says, not counted as a correction.
  const std::size_t unchanged = entries.size() - corrections;
  if (unchanged == 1) text += u", 1 run without changes";
  if (unchanged > 1) text += u", " + number(unchanged) + u" runs without changes";
  return text;
}

}  // namespace quellmar
