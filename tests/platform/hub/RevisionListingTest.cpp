/*
 * Feeds JSON listings to the parser and checks the commit and file names it returns, or the kind
 * of HubError it throws. The cases cover repeated names, lookalike keys at other depths, wrong
 * types, unsafe names and the limit on entries. A listing is taken whole or refused whole.
 */
#include "platform/hub/RevisionListing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/hub/HubError.h"

namespace quellmar::platform {
namespace {

using ::testing::ElementsAre;

// Builds a minimal valid listing. The doubled braces matter: nlohmann::json reads a list of key
// and value pairs as an object, so each entry becomes {"rfilename": name}.
std::string listingOf(const std::vector<std::string>& names) {
  nlohmann::json siblings = nlohmann::json::array();
  for (const auto& name : names) siblings.push_back({{"rfilename", name}});
  return nlohmann::json{{"sha", "0123456789abcdef0123456789abcdef01234567"}, {"siblings", siblings}}.dump();
}

TEST(RevisionListing, KeepsEachFileOnceInTheListingsOrder) {
  // The first occurrence sets a file's place, so five names with two repeats come out as three.
  const auto listing = RevisionListing::parse(
      listingOf({"config.json", "model.safetensors", "config.json", "tokenizer.json", "model.safetensors"}));
  EXPECT_EQ(listing.commit, "0123456789abcdef0123456789abcdef01234567");
  EXPECT_THAT(listing.files, ElementsAre("config.json", "model.safetensors", "tokenizer.json"));
}

TEST(RevisionListing, ReadsOnlyTheCommitAndTheNamesWhateverSurroundsThem) {
  const std::string sha = R"("sha": "0123456789abcdef0123456789abcdef01234567")";
  // Decoys surround the real data: "sha" and "siblings" inside cardData, and "rfilename" inside
  // tags, size and blob. Only the top-level keys and an "rfilename" directly in an entry may
  // count, which leaves a.json and b.json.
  const auto listing = RevisionListing::parse(
      R"({"cardData": {"siblings": [{"rfilename": "nested"}], "sha": 1}, )" + sha +
      R"(, "tags": [["a"], {"rfilename": "x"}], "siblings": [{"size": {"rfilename": "deep"}, "rfilename": "a.json",)"
      R"( "blob": [1, {"rfilename": "deeper"}]}, {"rfilename": "b.json", "lfs": null}], "private": false})");
  EXPECT_THAT(listing.files, ElementsAre("a.json", "b.json"));

  struct Case {
    const char* name;
    std::string json;
    HubErrorKind kind;
  };
  // The last row has a good name before the bad one, and still the whole listing is refused. The
  // rows that use sha add the opening brace themselves, because that string holds only the key and
  // its value.
  const Case cases[] = {
      {"top-level array", "[" + listingOf({"a"}) + "]", HubErrorKind::invalidListing},
      {"trailing text", listingOf({"a"}) + " x", HubErrorKind::invalidListing},
      {"commit not text", R"({"sha": {"id": "0123"}, "siblings": []})", HubErrorKind::invalidListing},
      {"files not a list", "{" + sha + R"(, "siblings": {"rfilename": "a"}})", HubErrorKind::invalidListing},
      {"entry not an object", "{" + sha + R"(, "siblings": ["a"]})", HubErrorKind::invalidListing},
      {"name not text", "{" + sha + R"(, "siblings": [{"rfilename": ["a"]}]})", HubErrorKind::invalidListing},
      {"name only deeper", "{" + sha + R"(, "siblings": [{"x": {"rfilename": "a"}}]})", HubErrorKind::invalidListing},
      {"unsafe name after a good one", listingOf({"a", "../b"}), HubErrorKind::unsafeName},
  };
  for (const auto& [name, json, kind] : cases) {
    try {
      RevisionListing::parse(json);
      ADD_FAILURE() << name;
    } catch (const HubError& error) {
      EXPECT_EQ(error.kind(), kind) << name;
    }
  }
}

TEST(RevisionListing, ListsUpToTheBoundAndRefusesMore) {
  std::vector<std::string> names;
  // Exactly maximumFiles distinct names must still be accepted.
  for (std::size_t i = 0; i < RevisionListing::maximumFiles; ++i) names.push_back("shard-" + std::to_string(i));
  EXPECT_EQ(RevisionListing::parse(listingOf(names)).files.size(), RevisionListing::maximumFiles);

  // This name repeats the first one, so the number of distinct files stays at the bound. The
  // refusal shows that entries are counted before repeats are dropped.
  names.push_back("shard-0");
  try {
    RevisionListing::parse(listingOf(names));
    FAIL() << "a listing over the bound was read";
  } catch (const HubError& error) {
    EXPECT_EQ(error.kind(), HubErrorKind::invalidListing);
  }
}

}  // namespace
}  // namespace quellmar::platform
