/*
 * Checks how the history list is narrowed: which entries pass a filter, which choices the filter
 * menus offer and how the result is counted in words. Entries come from one helper whose flags
 * decide whether the texts differ and whether a note was refused. The menu choices are derived
 * from the entries themselves, so they are tested for duplicates, gaps and order. The count is
 * tested last, since its wording depends on whether the list is narrowed.
 */
#include "history/HistoryFilters.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/text/Utf.h"

namespace quellmar {
namespace {

using Entry = CorrectionHistory::Entry;
using L = CorrectionLanguage;
using K = CorrectionRefusal::Kind;

const Date now = std::chrono::system_clock::now();

// Adds an applied note whatever the flags say. An entry made with changed = false therefore has a
// note but equal texts, which shows that the "changed" filter goes by the texts and not by the
// notes.
Entry entry(std::optional<std::string> bundleID, std::vector<L> languages, bool changed, bool refused) {
  Entry made{.date = now, .bundleID = std::move(bundleID), .before = u"teh", .after = changed ? u"the" : u"teh"};
  made.outcome.languages = std::move(languages);
  if (refused) made.outcome.notes.push_back({.before = u"teh", .refusal = K::shouting});
  made.outcome.notes.push_back({.before = u"teh", .after = u"the"});
  return made;
}

TEST(ShowFilter, TitlesAndWhatEachKeeps) {
  const Entry unchanged = entry("org.gnome.TextEditor", {}, false, false);
  const Entry changed = entry("org.gnome.TextEditor", {}, true, false);
  const Entry refused = entry("org.gnome.TextEditor", {}, false, true);
  // The two spellings of é differ in code units but are canonically equivalent, so this entry must
  // not pass as changed.
  Entry equivalent = unchanged;
  equivalent.before = u"caf\u00E9";
  equivalent.after = u"cafe\u0301";
  struct Case {
    ShowFilter filter;
    std::u16string_view title;
    std::vector<bool> keeps;  // unchanged, changed, refused, equivalent
  };
  const Case cases[] = {
      {ShowFilter::all, u"Everything", {true, true, true, true}},
      {ShowFilter::changed, u"Changed something", {false, true, false, false}},
      {ShowFilter::refused, u"Refused something", {false, false, true, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(title(c.filter), c.title);
    const std::vector<bool> kept{includes(c.filter, unchanged), includes(c.filter, changed),
                                 includes(c.filter, refused), includes(c.filter, equivalent)};
    EXPECT_EQ(kept, c.keeps) << text::toUtf8(c.title);
  }
}

TEST(HistoryFilters, AnEntryPassesOnlyWhenAllThreeDo) {
  const Entry editor = entry("org.gnome.TextEditor", {L::english, L::german}, true, false);
  const Entry noApp = entry(std::nullopt, {L::english}, true, true);
  struct Case {
    HistoryFilters filters;
    bool editorPasses;
    bool noAppPasses;
  };
  // An unset filter lets everything through. The entry without an app fails as soon as an app is
  // chosen: in the row with three filters it has the language and the change, and only the app
  // rules it out. A language filter is met when the entry has it among several.
  const Case cases[] = {
      {{}, true, true},
      {{.app = "org.gnome.TextEditor"}, true, false},
      {{.app = "org.gnome.Terminal"}, false, false},
      {{.language = L::german}, true, false},
      {{.language = L::french}, false, false},
      {{.show = ShowFilter::refused}, false, true},
      {{.app = "org.gnome.TextEditor", .language = L::english, .show = ShowFilter::changed}, true, false},
      {{.app = "org.gnome.TextEditor", .show = ShowFilter::refused}, false, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].filters.matches(editor), cases[i].editorPasses) << "case " << i;
    EXPECT_EQ(cases[i].filters.matches(noApp), cases[i].noAppPasses) << "case " << i;
  }
  HistoryFilters chosen{.app = "x", .language = L::dutch, .show = ShowFilter::changed};
  chosen.showEverything();
  EXPECT_EQ(chosen, HistoryFilters{});
}

TEST(HistoryFilters, AppChoicesAreDistinctAndSortedByNameIgnoringCase) {
  // "kate" is lower case on purpose: compared by code unit it would come after "Zed", ignoring
  // case it comes between "Firefox" and "Text Editor". The lookup uses at(), so asking for an id
  // outside this map would throw.
  const std::map<std::string, std::u16string> names{
      {"org.gnome.TextEditor", u"Text Editor"}, {"org.kde.kate", u"kate"},
      {"com.example.Zed", u"Zed"}, {"org.mozilla.firefox", u"Firefox"}};
  const auto nameOf = [&](const std::string& id) { return names.at(id); };
  // The text editor appears twice and must be offered once; the entry without an app adds no
  // choice.
  const std::vector<Entry> entries{entry("org.gnome.TextEditor", {}, true, false), entry("com.example.Zed", {}, true, false),
                                   entry(std::nullopt, {}, true, false), entry("org.kde.kate", {}, true, false),
                                   entry("org.mozilla.firefox", {}, true, false),
                                   entry("org.gnome.TextEditor", {}, false, false)};
  EXPECT_EQ(appChoices(entries, nameOf),
            (std::vector<std::string>{"org.mozilla.firefox", "org.kde.kate", "org.gnome.TextEditor", "com.example.Zed"}));
  EXPECT_TRUE(appChoices({}, nameOf).empty());
}

TEST(HistoryFilters, LanguageChoicesKeepTheDeclaredOrder) {
  // Portuguese comes first here and German twice, yet the result starts with English and holds
  // German once.
  const std::vector<Entry> entries{entry("a", {L::portuguese, L::german}, true, false), entry("b", {}, true, false),
                                   entry("c", {L::english, L::german}, true, false)};
  EXPECT_EQ(languageChoices(entries), (std::vector<L>{L::english, L::german, L::portuguese}));
  EXPECT_TRUE(languageChoices(std::vector<Entry>{entry("b", {}, true, false)}).empty());
}

TEST(HistoryFilters, CountTextCountsOnlyTheRunsThatChangedSomethingAsCorrections) {
  struct Case {
    std::size_t changed;
    std::size_t unchanged;
    std::size_t shown;  // of all
    std::u16string_view text;
  };
  // With everything shown, the text splits the runs into changed and unchanged, each with its own
  // singular. As soon as fewer are shown, it gives just the shown number and the total: 5 changed
  // and 2 unchanged with 2 shown make "2 of 7".
  const Case cases[] = {
      {1, 0, 1, u"1 correction"},
      {5, 0, 5, u"5 corrections"},
      {50, 0, 50, u"50 corrections"},
      {9, 5, 14, u"9 corrections, 5 runs without changes"},
      {1, 1, 2, u"1 correction, 1 run without changes"},
      {0, 3, 3, u"No corrections, 3 runs without changes"},
      {5, 2, 2, u"2 of 7"},
      {4, 0, 0, u"0 of 4"},
      {49, 1, 1, u"1 of 50"},
  };
  for (const Case& c : cases) {
    std::vector<Entry> entries;
    // The first entries, as many as the row's changed count, differ in their texts; the rest do
    // not.
    for (std::size_t i = 0; i < c.changed + c.unchanged; ++i) entries.push_back(entry("a", {}, i < c.changed, false));
    EXPECT_EQ(countText(c.shown, entries), c.text) << c.changed << " changed, " << c.unchanged << " not";
  }
}

}  // namespace
}  // namespace quellmar
