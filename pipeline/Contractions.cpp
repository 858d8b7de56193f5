/*
 * Looks a mistyped contraction up in a fixed table for its language and gives the right spelling
 * back in the writer's style. contractionOf() first brings the word to the form of the keys, lower
 * case with straight apostrophes, then gives the entry found the caller's apostrophe and the
 * word's capital. The tables are built on first use and do not change afterwards, so the
 * references handed around stay valid.
 */
#include "pipeline/Contractions.h"

#include <map>

#include "platform/text/CharacterClass.h"
#include "platform/text/Characters.h"
#include "platform/text/Transform.h"

namespace quellmar {

namespace {

using Table = std::map<std::u16string, std::u16string, std::less<>>;

const Table& english() {
  static const Table table{
      {u"dont", u"don't"},         {u"do'nt", u"don't"},         {u"doesnt", u"doesn't"},
      {u"does'nt", u"doesn't"},    {u"dosent", u"doesn't"},      {u"dosen't", u"doesn't"},
      {u"dosnt", u"doesn't"},      {u"doesen't", u"doesn't"},    {u"didnt", u"didn't"},
      {u"did'nt", u"didn't"},      {u"isnt", u"isn't"},          {u"is'nt", u"isn't"},
      {u"wasnt", u"wasn't"},       {u"was'nt", u"wasn't"},       {u"arent", u"aren't"},
      {u"are'nt", u"aren't"},      {u"werent", u"weren't"},      {u"were'nt", u"weren't"},
      {u"havent", u"haven't"},     {u"have'nt", u"haven't"},     {u"hasnt", u"hasn't"},
      {u"has'nt", u"hasn't"},      {u"hadnt", u"hadn't"},        {u"had'nt", u"hadn't"},
      {u"couldnt", u"couldn't"},   {u"could'nt", u"couldn't"},   {u"shouldnt", u"shouldn't"},
      {u"should'nt", u"shouldn't"}, {u"wouldnt", u"wouldn't"},   {u"would'nt", u"wouldn't"},
      {u"mustnt", u"mustn't"},     {u"neednt", u"needn't"},      {u"aint", u"ain't"},
      {u"im", u"I'm"},             {u"ive", u"I've"},            {u"youre", u"you're"},
      {u"youve", u"you've"},       {u"youll", u"you'll"},        {u"theyre", u"they're"},
      {u"theyve", u"they've"},     {u"theyll", u"they'll"},      {u"weve", u"we've"},
      {u"thats", u"that's"},       {u"whats", u"what's"},        {u"wheres", u"where's"},
      {u"heres", u"here's"},       {u"theres", u"there's"},      {u"whos", u"who's"},
      {u"hows", u"how's"},         {u"hes", u"he's"},            {u"shes", u"she's"},
      {u"itll", u"it'll"},         {u"thatll", u"that'll"},      {u"wouldve", u"would've"},
      {u"couldve", u"could've"},   {u"shouldve", u"should've"},  {u"mightve", u"might've"},
      {u"mustve", u"must've"},     {u"yall", u"y'all"},          {u"oclock", u"o'clock"},
  };
  return table;
}

const Table& french() {
  static const Table table{
      {u"jai", u"j'ai"},           {u"cest", u"c'est"},          {u"daccord", u"d'accord"},
      {u"aujourdhui", u"aujourd'hui"}, {u"aujourd'hu", u"aujourd'hui"}, {u"quelquun", u"quelqu'un"},
      {u"quelqun", u"quelqu'un"},  {u"quelq'un", u"quelqu'un"},  {u"jusqua", u"jusqu'à"},
      {u"jusqu'a", u"jusqu'à"},    {u"jusquau", u"jusqu'au"},    {u"jusquici", u"jusqu'ici"},
      {u"quil", u"qu'il"},         {u"quils", u"qu'ils"},        {u"lorsquil", u"lorsqu'il"},
      {u"puisquil", u"puisqu'il"}, {u"jen", u"j'en"},            {u"jy", u"j'y"},
  };
  return table;
}

// Some entries put a space where the apostrophe was: "un'altro" becomes "un altro", so a caller
// cannot count on getting a single word back.
const Table& italian() {
  static const Table table{
      {u"pò", u"po'"},        {u"qual'è", u"qual è"}, {u"qual'era", u"qual era"}, {u"c'e", u"c'è"},
      {u"cè", u"c'è"},        {u"dov'e", u"dov'è"},   {u"com'e", u"com'è"},       {u"cos'e", u"cos'è"},
      {u"un'altro", u"un altro"}, {u"un'amico", u"un amico"}, {u"un'uomo", u"un uomo"}, {u"un'anno", u"un anno"},
      {u"un'esempio", u"un esempio"}, {u"un'attimo", u"un attimo"}, {u"un'errore", u"un errore"},
  };
  return table;
}

const Table& dutch() {
  static const Table table{
      {u"smorgens", u"'s morgens"},   {u"savonds", u"'s avonds"},   {u"smiddags", u"'s middags"},
      {u"snachts", u"'s nachts"},     {u"sochtends", u"'s ochtends"},
  };
  return table;
}

// German, Spanish and Portuguese have no table and share the empty one, so contractionOf() finds
// nothing for them. A new language lands there too until it gets a case.
const Table& tableOf(CorrectionLanguage language) {
  static const Table none;
  switch (language) {
    case CorrectionLanguage::english: return english();
    case CorrectionLanguage::french: return french();
    case CorrectionLanguage::italian: return italian();
    case CorrectionLanguage::dutch: return dutch();
    default: return none;
  }
}

}  // namespace

std::optional<std::u16string> contractionOf(std::u16string_view word, CorrectionLanguage language,
                                            char16_t apostrophe) {
  std::u16string key = text::lowercased(word);
  // With U+2019 folded to the straight sign, both ways of typing "does'nt" meet the same key.
  for (char16_t& c : key)
    if (c == u'\u2019') c = u'\'';
  const Table& table = tableOf(language);
  const auto found = table.find(key);
  // A correctly written "don't" is not a key, so it ends here as well.
  if (found == table.end()) return std::nullopt;
  // A word in capitals is shouted or a name: left alone.
  if (text::countCharacters(word, text::is::letter) > 1 && !text::anyCharacter(word, text::isLowercaseCharacter))
    return std::nullopt;
  std::u16string out = found->second;
  for (char16_t& c : out)
    if (c == u'\'') c = apostrophe;
  // The word has a first character here, since no key is empty and an empty word left at the
  // failed lookup. "Dont" gives "Don't"; "DONT" was turned away above for having no lower-case
  // letter.
  if (text::isUppercaseCharacter(text::characters(word).front())) out = text::withFirstCharacterUppercased(out);
  return out;
}

}  // namespace quellmar
