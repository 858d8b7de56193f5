/*
 * Builds, for each correction language, the list of word groups whose members are grammatical
 * variants of one another, and hands it out by reference. Articles, determiners and auxiliaries
 * are spelled out as literals, and English also gets one group for each verb of
 * commonEnglishVerbs(). The first call to wordFamilies() fills a static map for all the languages
 * at once; later calls only look up in it. A set finds a form only by its exact UTF-16 units, so
 * letter case, accents and the kind of apostrophe count.
 */
#include "pipeline/WordFamilies.h"

#include <initializer_list>
#include <map>

#include "pipeline/EnglishVerbForms.h"

namespace quellmar {

namespace {

using Forms = std::initializer_list<const char16_t*>;

// Turns each inner list into one set, keeping the order of the lists. The iterator pair makes a
// std::u16string of each literal; inside a family the written order is lost and a repeated form is
// kept once.
std::vector<WordFamily> families(std::initializer_list<Forms> lists) {
  std::vector<WordFamily> built;
  built.reserve(lists.size());
  for (const Forms& forms : lists) built.emplace_back(forms.begin(), forms.end());
  return built;
}

std::vector<WordFamily> englishFamilies() {
  // Present and past of "be" are two separate lists here: "is" and "are" share one, "is" and
  // "were" do not.
  std::vector<WordFamily> built = families({{u"am", u"is", u"are"},
                                            {u"was", u"were"},
                                            {u"a", u"an"},
                                            {u"this", u"these"},
                                            {u"that", u"those"},
                                            {u"less", u"fewer"}});
  // A verb's base, third person, past and participle go into one set, so here a change of tense
  // stays inside the family. Where past and participle are spelled alike, the set holds at most
  // three forms, not four. These families come after the fixed ones.
  for (const EnglishVerbForms& verb : commonEnglishVerbs())
    built.push_back({std::u16string(verb.base), std::u16string(verb.third), std::u16string(verb.past),
                     std::u16string(verb.participle)});
  return built;
}

std::vector<WordFamily> builtFamilies(CorrectionLanguage language) {
  switch (language) {
    case CorrectionLanguage::english:
      return englishFamilies();
    case CorrectionLanguage::german:
      // "ein" and "kein", like "mein" and "dein", are kept in separate families: exchanging them
      // changes the meaning, not just the ending.
      return families({{u"bin", u"bist", u"ist", u"sind", u"seid"},
                       {u"war", u"warst", u"waren", u"wart"},
                       {u"habe", u"hast", u"hat", u"haben", u"habt"},
                       {u"hatte", u"hattest", u"hatten", u"hattet"},
                       {u"werde", u"wirst", u"wird", u"werden", u"werdet"},
                       {u"der", u"die", u"das", u"den", u"dem", u"des"},
                       {u"ein", u"eine", u"einen", u"einem", u"einer", u"eines"},
                       {u"kein", u"keine", u"keinen", u"keinem", u"keiner", u"keines"},
                       {u"mein", u"meine", u"meinen", u"meinem", u"meiner", u"meines"},
                       {u"dein", u"deine", u"deinen", u"deinem", u"deiner", u"deines"},
                       {u"unser", u"unsere", u"unseren", u"unserem", u"unserer", u"unseres"},
                       {u"dieser", u"diese", u"dieses", u"diesen", u"diesem"},
                       {u"welcher", u"welche", u"welches", u"welchen", u"welchem"}});
    case CorrectionLanguage::french:
      // The elided article is written with the straight apostrophe, so "l’" with a curly one is
      // not found in this set.
      return families({{u"suis", u"es", u"est", u"sommes", u"êtes", u"sont"},
                       {u"étais", u"était", u"étions", u"étiez", u"étaient"},
                       {u"ai", u"as", u"a", u"avons", u"avez", u"ont"},
                       {u"avais", u"avait", u"avions", u"aviez", u"avaient"},
                       {u"le", u"la", u"les", u"l'"},
                       {u"un", u"une", u"des"},
                       {u"ce", u"cet", u"cette", u"ces"},
                       {u"mon", u"ma", u"mes"},
                       {u"ton", u"ta", u"tes"},
                       {u"son", u"sa", u"ses"},
                       {u"notre", u"nos"},
                       {u"votre", u"vos"},
                       {u"leur", u"leurs"}});
    case CorrectionLanguage::spanish:
      // The accent alone separates some families: "está" is a form of the verb with "estoy", while
      // "esta" belongs with "este".
      return families({{u"soy", u"eres", u"es", u"somos", u"sois", u"son"},
                       {u"era", u"eras", u"éramos", u"erais", u"eran"},
                       {u"estoy", u"estás", u"está", u"estamos", u"estáis", u"están"},
                       {u"he", u"has", u"ha", u"hemos", u"habéis", u"han"},
                       {u"el", u"la", u"los", u"las"},
                       {u"un", u"una", u"unos", u"unas"},
                       {u"este", u"esta", u"estos", u"estas"},
                       {u"ese", u"esa", u"esos", u"esas"},
                       {u"mi", u"mis"},
                       {u"tu", u"tus"},
                       {u"su", u"sus"},
                       {u"nuestro", u"nuestra", u"nuestros", u"nuestras"}});
    case CorrectionLanguage::italian:
      return families({{u"sono", u"sei", u"è", u"siamo", u"siete"},
                       {u"ero", u"eri", u"era", u"eravamo", u"eravate", u"erano"},
                       {u"ho", u"hai", u"ha", u"abbiamo", u"avete", u"hanno"},
                       {u"il", u"lo", u"la", u"i", u"gli", u"le", u"l'"},
                       {u"un", u"uno", u"una", u"un'"},
                       {u"questo", u"questa", u"questi", u"queste"},
                       {u"quello", u"quella", u"quelli", u"quelle"},
                       {u"mio", u"mia", u"miei", u"mie"},
                       {u"tuo", u"tua", u"tuoi", u"tue"},
                       {u"suo", u"sua", u"suoi", u"sue"},
                       {u"del", u"della", u"dei", u"delle", u"dello", u"degli"}});
    case CorrectionLanguage::dutch:
      return families({{u"ben", u"bent", u"is", u"zijn"},
                       {u"was", u"waren"},
                       {u"heb", u"hebt", u"heeft", u"hebben"},
                       {u"had", u"hadden"},
                       {u"de", u"het"},
                       {u"een", u"één"},
                       {u"deze", u"dit", u"die", u"dat"},
                       {u"mijn", u"mijne"},
                       {u"jouw", u"je"},
                       {u"ons", u"onze"}});
    case CorrectionLanguage::portuguese:
      return families({{u"sou", u"és", u"é", u"somos", u"sois", u"são"},
                       {u"era", u"eras", u"éramos", u"éreis", u"eram"},
                       {u"estou", u"estás", u"está", u"estamos", u"estais", u"estão"},
                       {u"tenho", u"tens", u"tem", u"temos", u"tendes", u"têm"},
                       {u"o", u"a", u"os", u"as"},
                       {u"um", u"uma", u"uns", u"umas"},
                       {u"este", u"esta", u"estes", u"estas"},
                       {u"esse", u"essa", u"esses", u"essas"},
                       {u"meu", u"minha", u"meus", u"minhas"},
                       {u"teu", u"tua", u"teus", u"tuas"},
                       {u"seu", u"sua", u"seus", u"suas"},
                       {u"do", u"da", u"dos", u"das"}});
  }
  // Reached only by a value that no case above handles; it yields an empty list, not an error.
  return {};
}

}  // namespace

// The static is initialised once, even if several threads make the first call together, and is not
// changed afterwards. The returned reference therefore stays valid until the program's statics are
// destroyed.
const std::vector<WordFamily>& wordFamilies(CorrectionLanguage language) {
  static const std::map<CorrectionLanguage, std::vector<WordFamily>> built = [] {
    std::map<CorrectionLanguage, std::vector<WordFamily>> all;
    // Every listed language gets an entry, even one whose list is empty, so the lookup below finds
    // it.
    for (const CorrectionLanguage each : allCases<CorrectionLanguage>()) all.emplace(each, builtFamilies(each));
    return all;
  }();
  // The map is const, which rules out operator[]; at() throws std::out_of_range for a value that
  // allCases does not list.
  return built.at(language);
}

}  // namespace quellmar
