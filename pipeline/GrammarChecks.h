#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/CorrectionRule.h"
#include "pipeline/GrammarText.h"

// Rules several languages share, each given the language's words.
namespace quellmar {

using GrammarWords = std::set<std::u16string, std::less<>>;

// A word typed twice in a row ("the the", "car car"): the second goes.
struct DoubledWords {
  // Short words that never stand twice.
  GrammarWords neverTwice;
  // Words of this many letters or more stand twice only when they are of
  // `mayStandTwice` ("very very", "nous nous"); none when unset.
  std::optional<std::size_t> longFrom;
  GrammarWords mayStandTwice;
};
void doubledWords(const GrammarText& text, const DoubledWords& words, std::vector<GrammarFix>& fixes);

// Words typed without their apostrophe that contractionOf knows.
void contractions(const GrammarText& text, std::vector<GrammarFix>& fixes);

// A noun in the singular after a determiner that is only ever plural ("mis
// amigo", "dos carro"): the plural in s, where the dictionary knows both.
// Only where `isDeterminer`, given the token's index, says the word is one
// there ("les" is also a pronoun: "je les aime").
void pluralAfterDeterminers(const GrammarText& text, const GrammarWords& determiners, std::vector<GrammarFix>& fixes,
                            const std::function<bool(std::size_t)>& isDeterminer = {});

// A verb after a plural subject pronoun in its singular form ("ils mange",
// "ellos come"): the plural the dictionary knows.
struct PluralAgreement {
  GrammarWords pronouns;
  // Words before the pronoun that make it no subject ("uno de ellos come").
  GrammarWords notAfter;
  // Words after the pronoun that are no verb, or whose plural is no longer
  // a form of the same verb.
  GrammarWords notVerbs;
  // The plural of irregular verbs.
  std::map<std::u16string, std::u16string, std::less<>> irregular;
  // Endings of a singular and the plural's ending in their place, tried in order.
  std::vector<std::pair<std::u16string, std::u16string>> endings;
  // The pronoun must begin a clause (or follow one of `clauseWords`).
  bool atClauseStart = false;
  GrammarWords clauseWords;
};
void pluralAgreement(const GrammarText& text, const PluralAgreement& rule, std::vector<GrammarFix>& fixes);

// A determiner of the other gender before a noun whose ending makes its
// gender certain ("o cidade", "la momento"): the determiner of the noun's.
struct ArticleGender {
  // Endings only nouns of one gender have, and the nouns with them that do not.
  std::vector<std::u16string> feminineEndings, masculineEndings;
  GrammarWords exceptions;
  // Each determiner and its form of the other gender.
  std::map<std::u16string, std::u16string, std::less<>> feminineOf, masculineOf;
  // Beginnings of nouns before which the determiners of a gender take other
  // forms ("l'", "lo").
  std::vector<std::u16string> feminineOnsetsApart, masculineOnsetsApart;
};
void articleGender(const GrammarText& text, const ArticleGender& rule, std::vector<GrammarFix>& fixes);

}  // namespace quellmar
