/*
 * Puts correction requests to the embedded model with the installed dictionaries in place and
 * compares the text that comes back. The fixture turns instructions and a prompt into a session,
 * spawns its reply on an io_context, drives that to the end and hands out the text of the
 * CorrectedText, or lets the model's error through. One long table pins down what is corrected and
 * what is left alone, language by language; shorter tests cover the set of corrected languages,
 * the retry wording, refused requests and availability. The dictionaries must be in place before a
 * model is asked, and the io_context must outlive the pool.
 */
#include "pipeline/EmbeddedOnDeviceModel.h"

#include <gtest/gtest.h>

#include <asio/io_context.hpp>

#include "InstalledDictionaries.h"
#include "platform/concurrency/Drive.h"
#include "pipeline/CorrectedText.h"
#include "pipeline/CorrectionPrompts.h"
#include "pipeline/RetryPrompt.h"
#include "platform/spell/linux/HunspellSpellChecker.h"
#include "platform/systemmodel/GenerationError.h"
#include "platform/systemmodel/LanguageModelSession.h"
#include "platform/text/Utf.h"
#include "support/TemporaryFolder.h"

namespace quellmar {
namespace {

using platform::SystemLanguageModel;
using Availability = SystemLanguageModel::Availability;

// The embedded model on the installed dictionaries, with learned words of its own.
class EmbeddedModelOnDictionaries : public testing::Test {
 protected:
  // What the model answers, through the session and the reply's schema.
  std::u16string answer(std::u16string instructions, std::u16string prompt) {
    // Goes through the overload below with the fixture's model, so a test that needs a model set
    // up differently can pass its own and still take the same path.
    return answer(model, std::move(instructions), std::move(prompt));
  }
  // An error the model raises comes out of here as an exception, by way of valueOf; the test of
  // declined requests depends on that. The model is borrowed for the length of the call, which
  // ends once the reply is there.
  std::u16string answer(const SystemLanguageModel& on, std::u16string instructions, std::u16string prompt) {
    // Each question gets a session of its own, so no earlier exchange can colour the answer. It is
    // declared before the task and so destroyed after it, which keeps it alive for as long as its
    // reply is being worked out.
    const platform::LanguageModelSession session(on, std::move(instructions));
    auto task = platform::spawn(io.get_executor(),
                                session.respond(std::move(prompt), platform::generating<CorrectedText>,
                                                platform::IncludeSchemaInPrompt::yes, {}));
    return platform::testing::valueOf(io, task).content.text;
  }

  // Nothing hands this object to the model: it has to exist while the model is asked. Standing
  // first among the members, it is built before the model and destroyed after it.
  test::InstalledDictionaries dictionaries;
  // Made before the pool, so that the pool's thread has let go of it when it ends.
  asio::io_context io;
  // Declared ahead of the model, whose constructor takes it by reference. The models that tests
  // build for themselves can share it.
  platform::BlockingPool blocking{1};
  // No languages are set here, so the table runs on whatever set a fresh model starts with. That
  // set has to cover the seven languages of the rows: English, German, Dutch, French, Spanish,
  // Italian and Portuguese.
  SystemLanguageModel model{std::make_shared<EmbeddedOnDeviceModel>(blocking), SystemLanguageModel::UseCase::general,
                            SystemLanguageModel::Guardrails::permissiveContentTransformations};
};

// Holds the model to both halves of its task: mend what is certain, leave the rest as typed. For
// instance «teh meeting is tomorow  at 10.» gets two words mended, its double blank made single
// and its first letter raised, while «the xqzvbnw plan» comes back unchanged. A change to the
// correction rules that gains one row can easily lose another, so the rows have to be judged
// together.
TEST_F(EmbeddedModelOnDictionaries, FixesOnlyCertainTyposSpacingAndTheFirstCapital) {
  using L = CorrectionLanguage;
  // One request and the whole reply it must give. The language goes into both the instructions and
  // the prompt, so a row always asks in the language it names; a chunk really written in another
  // language shows up as text that does not fit that request.
  struct Case {
    // Shown when the row fails. Many names continue the row above them, with «but not», «and» or
    // «nor», so a row moved or inserted in between makes its neighbour's name misleading.
    const char* name;
    L language;
    bool startsText;
    // The bare text, before prompt() puts its wording around it. Quotation marks in a row
    // therefore belong to the text and must survive, as in the one with «"hello" said teh man.»,
    // where the capital goes to the letter after the mark.
    std::u16string chunk;
    // Compared in full, blanks and punctuation included. Where it equals the chunk, the row
    // demands that nothing be touched, and a single needless correction fails it.
    std::u16string expected;
  };
  // Neighbouring rows often mark the two sides of one limit. «Wir sind gestern gekomen und haben
  // Kuchen gegessen.» is mended to «gekommen», but the three words of «Wir sind gekomen.» give too
  // little evidence that the sentence is German, so the word stays. Some rows that protect words
  // also carry a plain slip: «Besprechnug» is mended beside «Hauptstr.», «ca.» and «Strg», which
  // proves that the chunk was worked on and not just handed back. When adding a word to be kept,
  // such a companion makes the row say more.
  const Case cases[] = {
      {"typos, spaces, first capital", L::english, true, u"teh meeting is tomorow  at 10.",
       u"The meeting is tomorrow at 10."},
      {"no capital asked for", L::english, false, u"see you tomorow.", u"see you tomorrow."},
      {"no capital for a chat line", L::english, true, u"lol see you tomorow", u"lol see you tomorrow"},
      {"Dutch gives the capital to the word after a leading 's", L::dutch, true, u"'s morgens drink ik koffie.",
       u"'s Morgens drink ik koffie."},
      {"and keeps a capital there", L::dutch, true, u"'s Nachts is het koud.", u"'s Nachts is het koud."},
      {"letter case kept, capitals never touched", L::english, false, u"Teh TOMOROW meeting is at noon.",
       u"The TOMOROW meeting is at noon."},
      {"a capitalised word looked up as written", L::english, false, u"Back from Britian.", u"Back from Britain."},
      {"markers, numbers and their neighbours stay", L::english, true, u"ZQX0 tomorow has teh 42 items.",
       u"ZQX0 tomorow has the 42 items."},
      {"quotes and punctuation first", L::english, true, u"\"hello\" said teh man.", u"\"Hello\" said the man."},
      {"nothing close enough", L::english, false, u"the xqzvbnw plan", u"the xqzvbnw plan"},
      {"code words, names and slang", L::english, false, u"run npm and rebase, thx Zalando Søren",
       u"run npm and rebase, thx Zalando Søren"},
      {"an apostrophe left out, even where another language knows the word", L::english, false, u"i dont know",
       u"I don't know"},
      {"a lone i, blanks before a comma, apostrophes", L::english, true,
       u"i  think its ready , lets see if this works", u"I think it's ready, let's see if this works"},
      {"i only as a word of its own", L::english, false, u"see (i) and i.e. the iPad, i-th item",
       u"see (i) and i.e. the iPad, i-th item"},
      {"a blank before a full stop that ends a sentence", L::english, false,
       u"It works . Then edit .bashrc , wait ... and see 3 .",
       u"It works. Then edit .bashrc, wait ... and see 3 ."},
      {"French keeps its blank before ; : ! ?", L::french, false, u"Tu viens ? Oui , demain : il pleut !",
       u"Tu viens ? Oui, demain : il pleut !"},
      {"two slips", L::english, false, u"it is neccesary and avaible", u"it is necessary and available"},
      {"the suffix -ful written as full", L::english, false, u"The launch was successfull and the team was gratefull.",
       u"The launch was successful and the team was grateful."},
      {"two whole slips in a long word", L::english, false, u"Read the follfowind pages and the referenenced ones.",
       u"Read the following pages and the referenced ones."},
      {"but not where a word typed by ear may be further off", L::portuguese, false,
       u"Ele foi incenciveu com todos.", u"Ele foi incenciveu com todos."},
      {"letters that sound alike", L::english, false, u"keep them seperate, definately", u"keep them separate, definitely"},
      {"i and e swapped in English, ahead of another swap", L::english, false, u"That was a wierd meeting.",
       u"That was a weird meeting."},
      {"a short word missing its apostrophe", L::english, true, u"Youre late, sorry.", u"You're late, sorry."},
      {"a plural or a possessive: left alone", L::english, false, u"their lifes", u"their lifes"},
      {"an accent typed is meant", L::english, false, u"from Kraków", u"from Kraków"},
      {"umlauts only where known", L::german, false, u"viele gruesse aus der Strasse, dass das Wasser nass ist",
       u"viele grüße aus der Straße, dass das Wasser nass ist"},
      {"a German noun in lower case", L::german, false, u"Das liegt im büro.", u"Das liegt im Büro."},
      {"parts of compounds written apart keep their spelling and case", L::german, false,
       u"Die Formatierungs- und Ausrichtungsbefehle, die Farbe oder -füllung.",
       u"Die Formatierungs- und Ausrichtungsbefehle, die Farbe oder -füllung."},
      {"an adjective before its noun keeps its lower case", L::german, false,
       u"Sie unterscheidet zwischen halbbreiten Zeichen.", u"Sie unterscheidet zwischen halbbreiten Zeichen."},
      {"an accent typed with a dead key is meant", L::german, false, u"Dort entstehen Bézierkurven.",
       u"Dort entstehen Bézierkurven."},
      {"Dutch c and k where they sound k, and th and t, for one another", L::dutch, false,
       u"We hebben de fabricant gebeld over een ethnisch probleem, ze gaan het bedrag krediteren.",
       u"We hebben de fabrikant gebeld over een etnisch probleem, ze gaan het bedrag crediteren."},
      {"Dutch y typed for ij", L::dutch, false, u"Hij is altyd te laat op zijn werk.",
       u"Hij is altijd te laat op zijn werk."},
      {"a Dutch d or dt ending written for the other", L::dutch, false, u"De lamp is doorgebrandt.",
       u"De lamp is doorgebrand."},
      {"German sound spellings: a last ss for s, ck for k, t for d at a word's end, s for ß", L::german, false,
       u"Das Ergebniss kam mit der Schockolade, der Standart der Strase.",
       u"Das Ergebnis kam mit der Schokolade, der Standard der Straße."},
      {"a word only Dutch writes, in a sentence plainly German", L::german, false,
       u"Wir sind gestern gekomen und haben Kuchen gegessen.", u"Wir sind gestern gekommen und haben Kuchen gegessen."},
      {"and a word only Romance languages write, in a sentence plainly English", L::english, false,
       u"We had an ocasional meeting with the whole team.", u"We had an occasional meeting with the whole team."},
      {"even for a slip dearer than the commonest", L::english, false, u"He gave a presentacion about the whole project.",
       u"He gave a presentation about the whole project."},
      {"but not among too few words that only German writes", L::german, false, u"Wir sind gekomen.",
       u"Wir sind gekomen."},
      {"nor a word English writes, which German borrows", L::german, false,
       u"Wir haben gestern das Packet zusammen bekommen.", u"Wir haben gestern das Packet zusammen bekommen."},
      {"German ß where the reformed spelling writes ss", L::german, false, u"Er weiß, daß er muß.",
       u"Er weiß, dass er muss."},
      {"but not a word of another language", L::german, false, u"Dann npm run build.", u"Dann npm run build."},
      {"a German noun mistyped", L::german, false, u"Morgen ist die Besprechnug.", u"Morgen ist die Besprechung."},
      {"a vowel dropped, and of the close slips the far more common word", L::german, false,
       u"Morgen ist der Termn.", u"Morgen ist der Termin."},
      {"close slips of about equal frequency: left alone", L::english, false, u"the returnc value",
       u"the returnc value"},
      {"a short form of a close candidate kept", L::german, false, u"Bitte unterschreib hier.",
       u"Bitte unterschreib hier."},
      {"and a key's label, its final e left off, whatever else is near", L::german, false,
       u"Halten Sie beim Ziehen Umschalt gedrückt.", u"Halten Sie beim Ziehen Umschalt gedrückt."},
      {"but not a final e left off after a vowel", L::german, false, u"Das war reine Ironi.",
       u"Das war reine Ironie."},
      {"abbreviations, short forms elided at their start and key labels without a vowel stay", L::german, false,
       u"Er wohnt in der Hauptstr. 5, ca. zehn Minuten weg. Das war 'ne Party. Drücke Strg vor der Besprechnug.",
       u"Er wohnt in der Hauptstr. 5, ca. zehn Minuten weg. Das war 'ne Party. Drücke Strg vor der Besprechung."},
      {"two letters swapped in a short word, into the far commoner of two words", L::dutch, false,
       u"Ik heb hte gezien.", u"Ik heb het gezien."},
      {"the cheapest slip in doubt when a dearer one is far more common", L::dutch, false, u"Ik ga naat huis.",
       u"Ik ga naat huis."},
      {"a blank left out after a common word", L::english, false, u"I like it alot.", u"I like it a lot."},
      {"two words only where no word is as near", L::english, false, u"Run npm istall first.",
       u"Run npm istall first."},
      {"nor one of the commonest words fused to a word dropped", L::english, false,
       u"We saw a rise of ten percentto the north.", u"We saw a rise of ten percentto the north."},
      {"a word ending in a common word is no two words", L::english, false, u"We moved the standup.",
       u"We moved the standup."},
      {"a blank left out before a common word of three letters or more", L::english, false,
       u"I left becausethe bus was late.", u"I left because the bus was late."},
      {"and in French", L::french, false, u"Je reste parceque tu es là.", u"Je reste parce que tu es là."},
      {"but not in Portuguese, where it is likelier a word mistyped", L::portuguese, false,
       u"Não há nessecidade disso.", u"Não há necessidade disso."},
      {"an apostrophe form only where the language writes it", L::english, true, u"Ths is it.", u"Ths is it."},
      {"a contraction typed without its apostrophe, never a word near it", L::english, false, u"She dosent know.",
       u"She doesn't know."},
      {"slips into a rarer word than a close common one: left alone", L::english, false,
       u"I will chek, I relly will.", u"I will chek, I relly will."},
      {"a missing apostrophe of a word the dictionary does not know", L::english, true, u"Im going home.",
       u"I'm going home."},
      {"accents left off a word another language knows", L::french, false, u"Nous avons une reunion demain.",
       u"Nous avons une réunion demain."},
      {"a final letter left out outside German", L::italian, false, u"Il test fallisc sempre.",
       u"Il test fallisce sempre."},
      {"words unknown everywhere do not make a chunk foreign", L::english, false, u"Thx, tjat was a lot.",
       u"Thx, that was a lot."},
      {"a compound as a whole", L::french, false, u"le rendez-vus de jeudi", u"le rendez-vous de jeudi"},
      {"a compound of known words kept", L::french, false, u"le week-end de jeudi", u"le week-end de jeudi"},
      {"an accented letter left out", L::spanish, false, u"la reunon de hoy", u"la reunión de hoy"},
      {"accents left off a short, very common word", L::italian, false, u"Ne voglio di piu, gia.",
       u"Ne voglio di più, già."},
      {"a Portuguese ending left out", L::portuguese, false, u"a reunio de hoje", u"a reunião de hoje"},
      {"European Portuguese kept", L::portuguese, false, u"Vens connosco?", u"Vens connosco?"},
      {"letters spelled by their sound", L::portuguese, false, u"Eu vi uma brucha, as aulas comessam.",
       u"Eu vi uma bruxa, as aulas começam."},
      {"a silent h left out at a word's start", L::spanish, false, u"Es pura ipocresía.", u"Es pura hipocresía."},
      {"s and c before e or i written for one another, once or twice", L::portuguese, false,
       u"Ela está serta, ele é muito cencível.", u"Ela está certa, ele é muito sensível."},
      {"sound spellings the suggestions lack", L::portuguese, false, u"Ele mechia na colxa.",
       u"Ele mexia na colcha."},
      {"j for g before e or i", L::spanish, false, u"El león suele rujir de noche.", u"El león suele rugir de noche."},
      {"s for c at a word's start: the common word, not a rare one with an accent left off", L::portuguese, false,
       u"A resposta está serta.", u"A resposta está certa."},
      {"accents left off two letters", L::portuguese, false, u"Ele tem um orgao novo.", u"Ele tem um órgão novo."},
      {"a first z kept, which Portuguese sounds apart from s", L::portuguese, false, u"Eu zuei com ele.",
       u"Eu zoei com ele."},
      {"accents left off ahead of a common slip, in a word other languages write", L::portuguese, false,
       u"Ela é minha socia.", u"Ela é minha sócia."},
      {"è typed for é, as Italian keyboards have it", L::italian, false, u"Non lo so nè lo chiedo, perchè no.",
       u"Non lo so né lo chiedo, perché no."},
      {"a name as another language writes it, capitalised inside a sentence", L::portuguese, false,
       u"Veja o artigo na Wikipedia.", u"Veja o artigo na Wikipedia."},
      {"but an accent left off the capital", L::spanish, false, u"Viajamos a Africa en verano.",
       u"Viajamos a África en verano."},
      {"a slip into an unwritten word, beside a written one a little dearer: left alone", L::portuguese, false,
       u"A cesão do contrato.", u"A cesão do contrato."},
      {"a word another language knows, among more of that language's words", L::spanish, false,
       u"Confira a palavra barrio antes de enviar.", u"Confira a palavra barrio antes de enviar."},
      {"an accent on the wrong letter", L::portuguese, false, u"Foi a ultíma vez.", u"Foi a última vez."},
      {"an accent typed where the word has none", L::portuguese, false, u"São os contribuíntes.",
       u"São os contribuintes."},
      {"an accent typed on a short, very common word that has none", L::italian, false, u"Vieni quì, lo fà sempre.",
       u"Vieni qui, lo fa sempre."},
      {"and on a less common one", L::italian, false, u"Vieni quà, lo sà.", u"Vieni qua, lo sa."},
      {"an Italian plural of -cia or -gia with the i a consonant drops", L::italian, false,
       u"Sulle spiaggie della Sardegna le arancie sono dolci.", u"Sulle spiagge della Sardegna le arance sono dolci."},
      {"and the i not heard after a soft c or g before a final o", L::italian, false,
       u"Ho lasciato un messaggo nel tuo uffico.", u"Ho lasciato un messaggio nel tuo ufficio."},
      {"and the i gliding into a final o after z or r", L::italian, false, u"Non è necessaro, il negozo è chiuso.",
       u"Non è necessario, il negozio è chiuso."},
      {"the second of two letters written twice close together left out", L::italian, false,
       u"Ognuno lavora nella propia azienda.", u"Ognuno lavora nella propria azienda."},
      {"but not in Portuguese, which accents many short words", L::portuguese, false, u"Espere aré amanhã.",
       u"Espere aré amanhã."},
      {"French é and è written for one another", L::french, false, u"Vous pouvez règler le retrait avec la règle.",
       u"Vous pouvez régler le retrait avec la règle."},
      {"French ill and ph written as they sound", L::french, false, u"Veulliez le mettre allieurs, en francofone.",
       u"Veuillez le mettre ailleurs, en francophone."},
      {"and th, xc, ence and ance", L::french, false, u"C'est autentique et exelent, une exigeance de son existance.",
       u"C'est authentique et excellent, une exigence de son existence."},
      {"and the adverbs' -emment and -amment", L::french, false, u"Il est arrivé, apparament, et évidament fatigué.",
       u"Il est arrivé, apparemment, et évidemment fatigué."},
      {"an elision before a capital left without its accent", L::french, false, u"Il parle de l'Eglise.",
       u"Il parle de l'Église."},
      {"a word only German writes, in a sentence plainly French", L::french, false,
       u"Une lettre personnelle ou professionelle, au choix.", u"Une lettre personnelle ou professionnelle, au choix."},
      {"and an English word that French spells its own way", L::french, false,
       u"Le traffic est dense aujourd'hui, prends le métro.", u"Le trafic est dense aujourd'hui, prends le métro."},
      {"even for a slip dearer than the commonest", L::french, false, u"Le language de cette personne est très soutenu.",
       u"Le langage de cette personne est très soutenu."},
      {"but not into a form the French counts lack", L::french, false, u"La connection au serveur est très lente.",
       u"La connection au serveur est très lente."},
      {"but an English word French borrows as written keeps its letters", L::french, false,
       u"Envoie-moi un email quand tu seras prêt.", u"Envoie-moi un email quand tu seras prêt."},
      {"and nce written nse as it sounds", L::french, false, u"Lis la license du logiciel avant de l'installer.",
       u"Lis la licence du logiciel avant de l'installer."},
      {"oe for œ where French writes the ligature", L::french, false, u"Elle est oenologue, de tout coeur.",
       u"Elle est œnologue, de tout cœur."},
      {"an accent typed is meant where another language writes the word so", L::spanish, false,
       u"Tu es très gentil.", u"Tu es très gentil."},
      {"a chunk mostly of another language", L::german, false, u"see you tomorow at the office",
       u"see you tomorow at the office"},
      {"a common slip that another dictionary knows but nobody writes", L::english, false, u"She has dirven there.",
       u"She has driven there."},
      {"a common slip of a very common word that another corrected language writes", L::english, false,
       u"Is it posible to change the date?", u"Is it possible to change the date?"},
  };
  // The rows take turns on the fixture's one model, each question through a new session. A wrong
  // answer is recorded and the loop goes on, but an exception out of answer() leaves the test and
  // skips the rows that remain. A chunk in the wrong language must therefore be answered, not
  // refused: «see you tomorow at the office» asked as German comes back as it was typed.
  for (const Case& c : cases) {
    // Without this, a failure would show two strings but not the rule they stand for, as the two
    // expectations below serve the whole table.
    SCOPED_TRACE(c.name);
    // The two questions differ in the last argument of prompt() alone, and both must give the same
    // text. The model has to find the chunk in either form of the prompt and must not let the form
    // leak into its answer.
    EXPECT_EQ(answer(instructions(c.language, c.startsText), prompt(c.language, c.chunk, true)), c.expected);
    EXPECT_EQ(answer(instructions(c.language, c.startsText), prompt(c.language, c.chunk, false)), c.expected);
  }
}

// «wil» is Dutch: an English sentence has it as the common slip of «will»,
// unless Dutch words are around it, whether Dutch is corrected or not.
TEST_F(EmbeddedModelOnDictionaries, FixesACommonSlipThatAnotherLanguageWritesUnlessItsWordsAreAround) {
  using L = CorrectionLanguage;
  // False, so the sentences below keep their lower-case start and the outcome turns on «wil»
  // alone.
  const std::u16string english = instructions(L::english, false);
  // The expectations are the same in both passes. Were they to differ, the model would be
  // recognising Dutch words only when Dutch is among the languages it corrects.
  for (const LanguageSet& corrected : {LanguageSet{L::english}, LanguageSet{L::english, L::dutch}}) {
    SCOPED_TRACE(corrected.size() == 1 ? "Dutch not corrected" : "Dutch corrected too");
    // A new model for each pass, because the set of languages is state of the model; changing the
    // fixture's would carry one pass over into the next. The pointer keeps the concrete type,
    // which is what setLanguages is called on.
    auto embedded = std::make_shared<EmbeddedOnDeviceModel>(blocking);
    // Comes before the first question, so both answers of a pass rest on the same set.
    embedded->setLanguages(corrected);
    // Use case and guardrails repeat the fixture's, which leaves the set of languages as the one
    // difference from the model used elsewhere.
    const SystemLanguageModel on{embedded, SystemLanguageModel::UseCase::general,
                                 SystemLanguageModel::Guardrails::permissiveContentTransformations};
    // The words around «wil» are English, so it is taken for the slip and becomes «will».
    EXPECT_EQ(answer(on, english, prompt(L::english, u"we wil meet after lunch", true)), u"we will meet after lunch");
    // Here «ik» and «niet» stand on either side of «wil». Eight of the eleven words are English,
    // and still the Dutch ones next to it decide, so a majority count over the sentence would get
    // this wrong.
    EXPECT_EQ(answer(on, english, prompt(L::english, u"he said ik wil niet and we all laughed about it", true)),
              u"he said ik wil niet and we all laughed about it");
  }
}

// On a retry the instructions are English whatever the text is, so the language has to be read
// from the prompt, which names it. A model that went by the instructions would treat «gruesse» as
// an English word and miss the umlaut and the ß.
TEST_F(EmbeddedModelOnDictionaries, CorrectsTheRetryInTheLanguageItsPromptNames) {
  // True, since the expected answer also raises the first letter: «viele» becomes «Viele». That
  // part of the request still comes from the instructions although the language does not.
  const auto english = instructions(CorrectionLanguage::english, true);
  EXPECT_EQ(answer(english, retryPrompt(CorrectionLanguage::german, u"viele gruesse!")),
            u"Viele grüße!");
}

// The model must recognise both halves of a request before it answers. Each entry spoils one half
// and leaves the other intact, so neither half can be accepted on the strength of the other.
TEST_F(EmbeddedModelOnDictionaries, DeclinesWhatIsNotACorrectionRequest) {
  // Instructions first, then the prompt. The first entry has foreign instructions, the second a
  // bare chunk without the prompt's wording, and the third correct instructions with one blank
  // added. The last shows that close is not enough: instructions have to match to the character,
  // so anything that trims, pads or rewords them on the way makes the model decline.
  const std::pair<std::u16string, std::u16string> requests[] = {
      {u"Summarise this.", prompt(CorrectionLanguage::english, u"teh plan", true)},
      {instructions(CorrectionLanguage::english, false), u"teh plan"},
      {instructions(CorrectionLanguage::english, false) + u" ", prompt(CorrectionLanguage::english, u"teh plan", true)},
  };
  for (const auto& [given, asked] : requests) {
    try {
      // The text is of no interest; a request treated rightly throws here and never reaches the
      // next line.
      answer(given, asked);
      // Records the failure without leaving the loop, so the remaining requests are still tried.
      // The prompt is turned into UTF-8 because the message stream takes narrow text.
      ADD_FAILURE() << "answered " << text::toUtf8(asked);
    } catch (const platform::GenerationError& error) {
      // The kind matters as much as the throw: it is the one that the corrector's tests script for
      // a declined chunk, and there it leads to a retry. An exception of another type is not
      // caught here and fails the test.
      EXPECT_EQ(error.kind(), platform::GenerationErrorKind::unsupportedLanguageOrLocale);
    }
  }
}

// Stands outside the fixture, which would have the dictionaries in place from the start and leave
// no way to see the model without them.
TEST(EmbeddedModel, IsAvailableWhileADictionaryOfACorrectedLanguageIsInstalled) {
  TemporaryFolder folder;
  // Looks in a folder that nothing has been put into, so it has no dictionary for a corrected
  // language. Its learned words go into the same folder and do not mix with those of the machine.
  platform::HunspellSpellChecker none{folder.path(), folder.path() / "learned-words"};
  platform::BlockingPool blocking{1};
  {
    // Puts the empty checker in the place the model looks, as the model is given only a pool. The
    // block ends the replacement before the installed dictionaries are set up below; the two must
    // not overlap.
    platform::SharedSpellCheckerOverride shared{none};
    // The reason is part of the expectation. A caller told that the model is not ready might wait
    // for it, and waiting does not install a dictionary.
    EXPECT_EQ(EmbeddedOnDeviceModel(blocking).availability(),
              Availability::unavailable(Availability::UnavailableReason::other))
        << "a missing package is not a model still being prepared";
  }
  // From here on the dictionaries are found, and a newly made model must report itself available
  // without any further preparation.
  const test::InstalledDictionaries installed;
  EXPECT_EQ(EmbeddedOnDeviceModel(blocking).availability(), Availability::available());
}

}  // namespace
}  // namespace quellmar
