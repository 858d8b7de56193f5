/*
 * Checks which parts of a text count as links, and how the set of top-level domains is read from a
 * list of suffix rules. The link cases run through one table that pairs a text with the links
 * expected from it. A last test feeds very long runs to the detector to show that its cost stays
 * bearable.
 */
#include "platform/text/LinkDetector.h"

#include <gtest/gtest.h>

#include "platform/text/TopLevelDomains.h"
#include "platform/text/Utf.h"

namespace quellmar::text {
namespace {

// Turns the ranges into UTF-8 strings, in the order found, so that a failure shows the links and
// not offsets.
std::vector<std::string> links(std::u16string_view text) {
  std::vector<std::string> out;
  for (const Range range : linkRanges(text)) out.push_back(toUtf8(slice(text, range)));
  return out;
}

struct LinkCase {
  const char* name;
  std::u16string text;
  std::vector<std::string> links;
};

TEST(LinkDetector, FindsAddressesHostsDomainsAndMail) {
  // A closing bracket belongs to a link only if it was opened inside it: "Foo_(bar)" keeps its
  // own, while "(example.com:8080/docs/intro)" loses the one opened before the link. A full stop
  // at the end is left out. "It" and "So" are top-level domains as well, as notion.so shows, yet
  // sentences run together there give no link.
  const std::vector<LinkCase> cases{
      {"scheme", u"see https://example.com/a?b=1#c now", {"https://example.com/a?b=1#c"}},
      {"any scheme", u"ftp://files.example.net/x.tar", {"ftp://files.example.net/x.tar"}},
      {"scheme needs something after it", u"http:// alone", {}},
      {"www host with any top-level domain", u"at www.example.xyz.", {"www.example.xyz"}},
      {"bare domain with path and port", u"(example.com:8080/docs/intro)", {"example.com:8080/docs/intro"}},
      {"balanced brackets stay in the path", u"en.example.org/wiki/Foo_(bar).", {"en.example.org/wiki/Foo_(bar)"}},
      {"upper-case domain", u"EXAMPLE.DE", {"EXAMPLE.DE"}},
      {"international domain", u"b\u00FCcher.de", {"b\u00FCcher.de"}},
      {"e-mail", u"write to anna.b+x@mail.example.co.uk, please", {"anna.b+x@mail.example.co.uk"}},
      {"e-mail needs a domain with a dot", u"anna@localhost", {}},
      {"top-level domains of the public suffix list", u"bit.ly/3xYz goo.gl/abc notion.so/page example.xyz/a",
       {"bit.ly/3xYz", "goo.gl/abc", "notion.so/page", "example.xyz/a"}},
      {"long and international top-level domains", u"example.travel, \u043F\u0440\u0438\u043C\u0435\u0440.\u0440\u0444",
       {"example.travel", "\u043F\u0440\u0438\u043C\u0435\u0440.\u0440\u0444"}},
      {"not a top-level domain", u"open main.cpp or index.html", {}},
      {"abbreviations", u"e.g. i.e. U.S. 3.14", {}},
      {"run-together sentences", u"I went home.It was late.So what", {}},
      {"inside a longer name", u"foo_example.com example.com-ish", {}},
      {"several", u"a.com, b.org; www.c.io", {"a.com", "b.org", "www.c.io"}},
  };
  for (const auto& c : cases) EXPECT_EQ(links(c.text), c.links) << c.name;
}

TEST(TopLevelDomains, AreTheLastLabelsOfEveryRuleInLowerCase) {
  const auto domains = topLevelDomainsOf(
      "// ===BEGIN ICANN DOMAINS===\n"
      "com\n"
      "\n"
      "// ck : https://www.iana.org/domains/root/db/ck.html\n"
      "*.ck\n"
      "!www.ck\n"
      "co.UK\r\n"
      "\xD1\x80\xD1\x84 trailing words are no part of a rule\n"
      "*\n");
  EXPECT_EQ(domains, (std::unordered_set<std::u16string>{u"com", u"ck", u"uk", u"\u0440\u0444"}));
}

TEST(LinkDetector, LongRunsEndQuickly) {
  // Each run has 100,000 units. Work that grew with the square of that would take some ten billion
  // steps and show up as a hang. The link after the run proves that the search still gets past it.
  for (const std::u16string& run : {std::u16string(100'000, u'a'), std::u16string(100'000, u'.'),
                                    std::u16string(100'000, u'/'), std::u16string(u"a.") + std::u16string(99'998, u'b')}) {
    EXPECT_TRUE(linkRanges(run + u" x.com").size() == 1) << toUtf8(run.substr(0, 3));
  }
}

}  // namespace
}  // namespace quellmar::text
