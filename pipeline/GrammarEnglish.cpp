/*
 * Finds grammar mistakes and mixed-up words in English text already split into tokens, and appends
 * proposed fixes to the caller's list. englishGrammar is the way in: it gives the same text to a
 * table of phrase patterns, to the checks for doubled words and contractions, and to five checks
 * written out below. Their fixes hold the start and end of a typed word, its replacement and a
 * rule set; the text stays as typed, so these checks don't see each other's work. The verb checks
 * share one list of verb forms, and leave alone verbs it lacks.
 */
#include <algorithm>
#include <map>

#include "pipeline/EnglishVerbForms.h"
#include "pipeline/GrammarChecks.h"
#include "pipeline/GrammarLanguages.h"
#include "pipeline/GrammarPhrases.h"
#include "pipeline/SpellCheck.h"
#include "platform/text/CharacterClass.h"
#include "platform/text/Characters.h"

namespace quellmar {

namespace {

using R = CorrectionRule;

// The rule set a fix carries tells which kind of correction it is. This one is for a real word or
// verb form that is wrong where it stands, as in "their is" or "she go".
const RuleSet grammar{R::grammar};
// For changes to the apostrophe alone, with the letters kept in their order: "its" to "it's",
// "cant" to "can't", "your's" to "yours".
const RuleSet apostrophe{R::apostrophes};
// For changes to the apostrophe and the letters together: "your" to "you're" gains an e as well,
// "who's" to "whose" loses the apostrophe and gains one. A new row in the table should take this
// set rather than the one above as soon as a letter differs.
const RuleSet apostropheAndTypo{R::apostrophes, R::typos};
const RuleSet typo{R::typos};

// A row holds a rule set, a pattern and the replacement for the words in brackets; the words
// around them are context and stay. In a pattern | parts alternatives, @ names a list from the
// second half of the table, ^ and $ are a clause's start and end, * is any word, ~ rules out what
// stands before, ! rules out what comes next, and -ed, -ing and -ly are endings. So "could of
// gone" gives "could have gone", while !course keeps "could of course". An @ name needs its list
// below, spelled the same.
const PhraseTable& phrases() {
  static const PhraseTable table{
      {
          // could of, should of: have (but "should of course")
          {grammar, u"could|should|would|must|might|couldn't|shouldn't|wouldn't|mustn't|mightn't [of] !course", u"have"},
          // then for than after a comparative, and the other way round
          {grammar, u"~each|one rather|other [then] *", u"than"},
          {grammar, u"and|since|back|until|till [than] !$", u"then"},
          // their, there, they're
          {grammar, u"[their] is|are|was|were|isn't|aren't|wasn't|weren't", u"there"},
          {grammar, u"over|out|in|up|down|from|back|be|go|get|stay|went|been|live|lived|it [their] $", u"there"},
          {grammar, u"~are|were|is|was|aren't|weren't|isn't|wasn't|be|been [there] own", u"their"},
          {grammar, u"on [there] way", u"their"},
          {apostropheAndTypo, u"[their] a|an|the|not", u"they're"},
          {apostropheAndTypo, u"^ [their|there] going|gonna", u"they're"},
          {apostropheAndTypo, u"[their] so|too|really|always|never|also|probably|definitely|gonna !much", u"they're"},
          {apostropheAndTypo, u"[their] @beState $", u"they're"},
          {apostropheAndTypo, u"[their] @beState @afterState", u"they're"},
          {apostropheAndTypo, u"[their] @youreProgressive @afterProgressive", u"they're"},
          {grammar, u"went|go|goes|going|gone [their] yesterday|today|tonight|tomorrow|before|again|once|twice|often|alone|together|too|recently|now|soon", u"there"},
          {grammar, u"~is|are|was|were|isn't|aren't|wasn't|weren't|be|been|being|will|would|could|should|can|may|might|must|get|got|go|went|out|over|in|up|down|from|here|and|or|but|hi|hello|hey|, [there] @possessed", u"their"},
          {apostropheAndTypo, u"[they're] own|@ownedThing|@relative", u"their"},
          {apostropheAndTypo, u"think|know|hope|guess|sure|because|and|but|if|when [there] gonna|coming|trying|doing|getting|looking|waiting|leaving|playing|talking|working|going", u"they're"},
          // whose, who's
          {apostropheAndTypo, u"[who's] car|house|phone|turn|idea|fault|bag|book|dog|keys|job|name|side|money|jacket|coat|child|kids|seat|shoes|umbrella", u"whose"},
          {apostropheAndTypo, u"[whose] going|coming|gonna|ready|next|calling|asking|talking|been|got", u"who's"},
          // to for too before a verb
          {grammar, u"want|wants|wanted|need|needs|needed|going|used|have|has|had|try|tries|tried|trying|able|supposed|like|love|hate|started|decided|plan|planning|hope|hoping [too] @plainVerb", u"to"},
          // lose, loose; affect, effect
          {grammar, u"too|very|so|is|was|are|were|came|come|comes|got|get|getting|hang|hangs|break|broke [lose] $", u"loose"},
          {grammar, u"an|the|no|any|side|little|big|huge|positive|negative [affect]", u"effect"},
          {grammar, u"will|would|can|could|might|may|does|did|doesn't|didn't|won't|not [effect] me|you|him|her|us|them|my|your|his|their|our|the", u"affect"},
          // every day at a clause's end
          {{R::spacing}, u"[everyday] $", u"every day"},
          // then at a clause's start
          {grammar, u"^ [than] we|i|he|she|they|you|it", u"then"},
          // too for to before an adjective
          {grammar, u"is|was|are|were|am|be|been|being|feel|feels|felt|get|gets|got|i'm|it's|that's|you're|we're|they're|he's|she's|way|far|much [to] @tooState $", u"too"},
          {grammar, u"is|was|are|were|am|be|been|being|feel|feels|felt|get|gets|got|i'm|it's|that's|you're|we're|they're|he's|she's|way|far|much [to] @tooState to|for|and|but|now|today|anyway|outside|already|again|even|because", u"too"},
          {grammar, u"way|far [to] many|much", u"too"},
          {grammar, u"^ me [to] $", u"too"},
          // than after rather
          {grammar, u"would|i'd|we'd|you'd|they'd|he'd|she'd rather * [then]", u"than"},
          // your, you're
          {apostropheAndTypo, u"[your] a|an|the|gonna", u"you're"},
          // "your not" but the gerund's "your not knowing"
          {apostropheAndTypo, u"[your] not @beState|@youreState|a|an|the|so|very|too|really|even|that|allowed|supposed|alone|my|gonna", u"you're"},
          {apostropheAndTypo, u"[your] not going to", u"you're"},
          {apostropheAndTypo, u"[your] going to", u"you're"},
          {apostropheAndTypo, u"[your] welcome|right|wrong|sure|kidding|joking|done|correct $", u"you're"},
          {apostropheAndTypo, u"[your] so|too|really|always|never|also|probably|definitely|absolutely|gonna !much", u"you're"},
          {apostropheAndTypo, u"[your] @beState|@youreState $", u"you're"},
          {apostropheAndTypo, u"[your] @beState|@youreState @afterState", u"you're"},
          {apostropheAndTypo, u"[your] @youreProgressive @afterProgressive", u"you're"},
          {apostropheAndTypo, u"of|with|from|at|in|on|into|for|by [you're] !@afterIts *", u"your"},
          {apostropheAndTypo, u"[your] supposed|able|allowed to", u"you're"},
          {apostropheAndTypo, u"[their] supposed|able|allowed to", u"they're"},
          // its, it's
          {apostrophe, u"[its] a|an|the|not|been|gonna|getting|ok|okay|ready|done|over|just|all|no|my|your|his|her|our|their|what|how|that|this|me|you|him|us|them|here|there|because|like|about|still|always|never|actually|probably", u"it's"},
          {apostrophe, u"[its] going to", u"it's"},
          {apostrophe, u"[its] really|definitely", u"it's"},
          {apostrophe, u"[its] got|gotten|gone|called", u"it's"},
          {apostrophe, u"[its] very|so|too @beState|kind|nice|good|welcome|much $", u"it's"},
          {apostrophe, u"[its] very|so|too @beState|kind|nice|good|welcome|much @afterState|of", u"it's"},
          {apostropheAndTypo, u"[your] very|so|too @beState|kind|nice|good|welcome $", u"you're"},
          {apostropheAndTypo, u"[your] very|so|too @beState|kind|nice|good|welcome @afterState|of", u"you're"},
          {apostrophe, u"[its] @beState $", u"it's"},
          {apostrophe, u"[its] @beState @afterState", u"it's"},
          {apostrophe, u"[its] @itsProgressive $", u"it's"},
          {apostrophe, u"[its] @itsProgressive @afterProgressive", u"it's"},
          {apostrophe, u"[it's] own|@ownedThing", u"its"},
          {apostropheAndTypo, u"[you're] own|@ownedThing|@relative", u"your"},
          {apostrophe, u"of|with|from|into|by [it's] !@afterIts *", u"its"},
          {apostrophe, u"made|make|makes|making|find|found|finds|finding|lost|lose|loses|losing [it's] way", u"its"},
          // lets, let's: only where the clause begins with it
          {apostrophe, u"^ [lets] @letsVerb", u"let's"},
          {apostrophe, u"so|ok|okay|alright|please [lets] @letsVerb", u"let's"},
          // cant, wont after their subject
          {apostrophe, u"i|you|we|they|he|she|it [cant]", u"can't"},
          {apostrophe, u"i|you|we|they|he|she|it [wont]", u"won't"},
          {apostrophe, u"^ [cant] wait|believe|stop|help|remember|find|see|say|get|go|do|tell|be", u"can't"},
          {apostrophe, u"^ [wont] be|work|help|stop|take|happen|let|last|do|go", u"won't"},
          // I'd, I'll, we're, we'd, we'll typed without their apostrophe (and "i" in lower case)
          {{R::capitalisation, R::apostrophes}, u"^ [id] like|love|rather|better|say|be|prefer|never|probably|have", u"I'd"},
          {{R::capitalisation, R::apostrophes}, u"^ [ill] be|see|call|go|do|get|have|try|let|take|make|send|tell|check|ask|text|need|never|just|come|bring|pick|pay|meet|wait|talk|think", u"I'll"},
          {apostrophe, u"^ [were] going|gonna|here|ready|done|sorry|almost|still|looking|trying|getting|having|coming|leaving|happy|glad|excited|late|leaving|on|out", u"we're"},
          {apostrophe, u"^ [wed] like|love|rather|better|be|never|probably", u"we'd"},
          {apostrophe, u"^ [well] be|see|go|do|get|have|try|let|take|make|send|call|need|never|just|come|talk|meet|find|keep|start|wait|figure|miss", u"we'll"},
          {typo, u"we|they|you [where] !is|are", u"were"},
          // know for no
          {typo, u"i|you|we|they|don't|didn't|doesn't|dont|didnt [no] what|that|how|why|where|who|him|her|it|anything|anyone|if|when|which|whether", u"know"},
          {typo, u"don't|didn't|doesn't|dont|didnt [no] $", u"know"},
          {{R::spacing}, u"[an other]", u"another"},
          // were for where
          {typo, u"[were] is|are|do|does|did", u"where"},
          // loose for lose
          {grammar, u"to|will|would|could|might|can|cannot|can't|don't|didn't|won't|gonna [loose] !-ly", u"lose"},
          // the verb after its subject
          {grammar, u"we|they [is|am]", u"are"},
          {grammar, u"~thank you [is|am]", u"are"},
          {grammar, u"he|she|it [are|am]", u"is"},
          {grammar, u"we|they [was]", u"were"},
          {grammar, u"~thank you [was]", u"were"},
          {grammar, u"we|they|you [has]", u"have"},
          {typo, u"i|you|we|they [doesn't]", u"don't"},
          {typo, u"^ he|she|it [don't]", u"doesn't"},
          {typo, u"and|but|so|because|if|when|that|think|know|guess|hope he|she|it [don't]", u"doesn't"},
          {grammar, u"^ i [is|are]", u"am"},
          {grammar, u"and|but|so|because|if|when|that|think|know|guess|hope i [is|are]", u"am"},
          {grammar, u"^ i|he|she|it [were]", u"was"},
          {grammar, u"^ these|those [is]", u"are"},
          {grammar, u"^ these|those [was]", u"were"},
          {grammar, u"~of @pluralDeterminer @pluralNoun [is]", u"are"},
          {grammar, u"~of @pluralDeterminer @pluralNoun [was]", u"were"},
          {grammar, u"~of @pluralDeterminer @pluralNoun [has]", u"have"},
          {grammar, u"[less] @countedThings", u"fewer"},
          // words typed for one that sounds alike, where the words around leave no doubt
          {grammar, u"be|am|is|are|was|were|being|been|i'm|you're|we're|they're|he's|she's|it's|not [suppose] to", u"supposed"},
          {typo, u"[weather] or not", u"whether"},
          {typo, u"wonder|wondering|wondered|unsure|decide|deciding|doubt [weather]", u"whether"},
          {typo, u"know|sure|matter|tell|regardless [weather] or|to|i|you|he|she|we|they|it|there", u"whether"},
          {grammar, u"can't|cannot|to|couldn't [breath] $", u"breathe"},
          {grammar, u"can't|cannot|to|couldn't [breath] and|in|out|again|properly|anymore|without", u"breathe"},
          {grammar, u"be|keep|stay|very|so|too [quite] $", u"quiet"},
          {grammar, u"i|can|can't|could|couldn't|didn't|don't|will|won't|to [here] that|about|from|what|anything", u"hear"},
          {typo, u"over [hear] $", u"here"},
          {typo, u"to|can|could|should|didn't|don't|gonna|wanna [by] a|an|some|new|me|it|them|him|her|tickets|food|groceries|milk|bread|clothes|gifts|presents", u"buy"},
          {typo, u"i|you|we|they|don't|didn't [now] what|why|where|who|anything|anyone", u"know"},
          {grammar, u"^ [dose] he|she|it|anyone|anybody|this|that", u"does"},
          {grammar, u"he|she|it|that|this|who [dose] not", u"does"},
          {typo, u"take|taking|took|takes [a brake]", u"a break"},
          {typo, u"a [peace] of", u"piece"},
          {grammar, u"switch|switched|switching|turned [of] the|my|your|it|his|her|them|all", u"off"},
          {grammar, u"the|this|these [passed] week|weeks|year|years|month|months|few|decade|day|days|weekend|night", u"past"},
          {grammar, u"i|we|you|they [thing] that|so|about|it's|he|she|we|they|i|you", u"think"},
          {{R::spacing}, u"^ [may be] i|we|you|he|she|they|it|the|we'll|i'll|you're|it's|that's", u"maybe"},
          {{R::spacing}, u"for|after|in|once [awhile]", u"a while"},
          {{R::spacing}, u"[allot] of", u"a lot"},
          {grammar, u"[had of] -ed", u"had"},
          {grammar, u"[had of] known|been|gone|seen|done|had|told|taken|given|come", u"had"},
          {apostrophe, u"[ones] own|best|mind|life|way", u"one's"},
          {typo, u"@soExcited [exited] about|to|for|that", u"excited"},
          {typo, u"@soExcited [exited] $", u"excited"},
          {typo, u"not|be|am|is|are|was|were|i'm|you're|we're|they're|aren't|isn't|wasn't|weren't [aloud] to|in|here", u"allowed"},
          {grammar, u"tell|told|give|gave|thank|thanked|show|showed [then] to|about|how|what", u"them"},
          {grammar, u"tell|told|give|gave|thank|thanked|show|showed [then] $", u"them"},
          {grammar, u"^ i [a] going|not|so|sure|happy|sorry|glad|here|ready|very|really|just|also|still|always|never", u"am"},
          {grammar, u"and so [one] $", u"on"},
          {grammar, u"went|walked|passed|drove|looked|gone|halfway [throw] the|a|it|this|that", u"through"},
          {typo, u"[vary] good|nice|happy|important|bad|big|small|hard|easy|interesting|long|beautiful|sorry|kind|fast", u"very"},
          {grammar, u"^ [on] of the|my|our|your|his|her|their|them|these|those|us", u"one"},
          {grammar, u"is|was|be|been|just|only|not|as|like [on] of the|my|our|your|his|her|their|them|these|those|us", u"one"},
          {grammar, u"i|we|they|can|could|should|would|will|i'll|we'll|don't|didn't [us] the|a|an|my|your|it|this|that", u"use"},
          {grammar, u"[fore] the|a|me|you|him|her|us|them|my|your|example|sure|now|ever|years", u"for"},
          {grammar, u"looked|arrived|stayed|meet|met|am|are|is|was|were|i'm|we're|you're|they're|be [ate] the|home|night|least|first|work|school|noon|once", u"at"},
          {grammar, u"have|has|had|i've|you've|we've|they've|haven't|hasn't|hadn't [know]", u"known"},
          {grammar, u"is|was|are|were|been|be [know] as|for|to|by", u"known"},
          {typo, u"have|has|had|been|i've|you've|we've|never|ever [scene]", u"seen"},
          {typo, u"pay|paid|paying|gave|give|giving|nice me|you|him|her|us|them|a|the a|the [complement]", u"compliment"},
          {typo, u"my|your|his|her|our|their|broken|whole|kind|big|warm [hart]", u"heart"},
          {grammar, u"get|got|getting|gets [ride] of", u"rid"},
          {typo, u"[for] time to time", u"from"},
          {grammar, u"stay|be|feel|felt|is|it's|are|were|was|keep [save] $", u"safe"},
          {grammar, u"stay|be|feel|felt|is|it's|are|were|was|keep [save] and|from|here|there|with|out", u"safe"},
          {typo, u"[too] of|days|weeks|years|months|hours|minutes|people|times|kids|children|dollars|more", u"two"},
          {typo, u"once [and] a while", u"in"},
          {typo, u"went|go|going|gone|get|got|getting|walk|walked|pass|passed|look|looked|read|half [though] the|a|it|this|that|my|your|his|her|our|their", u"through"},
          {typo, u"~the|this|that very [match] $", u"much"},
          {typo, u"~the|this|that very [match] for|better|more|appreciated", u"much"},
          {typo, u"[my] be", u"may"},
          {grammar, u"now|have|had|there's|is|no [now] idea|problem|doubt", u"no"},
          {typo, u"i|you|he|she|we|they|was|were|been|have|has|had|just [scent] me|you|him|her|us|them|it|a|an|the|to|out|over|back|from", u"sent"},
          {grammar, u"there [exits] a|an|no|some", u"exists"},
          {typo, u"in|at|on|of|for|to|from|with|by [he] end|same|first|last|other|rest|best|world|way|time|morning|evening|past|future|city|house", u"the"},
          {typo, u"one|some|many|most|none|both|part|instead|kind|sort|each [if] the|my|his|her|our|their|your|them|us|these|those", u"of"},
          {typo, u"am|is|are|was|were|do|does|did|i'm|it's|that's|could|would|should|will|can [nut] sure|going|a|an|the|so|really|to|be|have|only|even|that|yet", u"not"},
          {typo, u"^ [tank] you|u", u"thank"},
          {typo, u"[tank] you|u for|so|very", u"thank"},
          {{R::spacing}, u"[with out] a|an|the|any|me|you|him|her|us|them|it|my|your|his|their|our", u"without"},
          {{R::spacing}, u"[with out] -ing", u"without"},
          {typo, u"an [our]", u"hour"},
          {{R::spacing}, u"[other wise] $", u"otherwise"},
          {typo, u"my|our|your|his|her|store|project|general|office|team|sales|account|product|hiring [manger]", u"manager"},
          {typo, u"[sparking] wine|water", u"sparkling"},
          // fixed phrases typed as they sound
          {typo, u"[bare] with me|us", u"bear"},
          {typo, u"[baited] breath", u"bated"},
          {grammar, u"[every since]", u"ever since"},
          {grammar, u"to some|what|an|that|this|great|large|certain|such [extend]", u"extent"},
          {typo, u"[cease] the day|opportunity|moment|chance", u"seize"},
          {grammar, u"[alter] boy|boys", u"altar"},
          {grammar, u"[altar] ego", u"alter"},
          {{R::spacing}, u"[apart] of", u"a part"},
          {typo, u"the [bear] minimum", u"bare"},
          {typo, u"[conscience] decision|choice|effort", u"conscious"},
          {typo, u"is|was|were|are|be|been|delayed|cancelled|canceled|closed|postponed|mainly|partly|largely|probably|possibly [do] to", u"due"},
          {apostropheAndTypo, u"think|know|hope|guess|sure|because|and|but|if|when|that [their] going|gonna|coming|not|always|never", u"they're"},
          {apostropheAndTypo, u"^ [whose] there|here $", u"who's"},
          {grammar, u"i|you|we|they|he|she|have|has|had|already|just|never [payed]", u"paid"},
          {grammar, u"^ everyone|everybody|nobody [have]", u"has"},
          {grammar, u"^ everyone|everybody|nobody [are]", u"is"},
          {grammar, u"^ everyone|everybody|nobody [were]", u"was"},
          {grammar, u"^ each of them|us|you|these|those [have]", u"has"},
          {grammar, u"^ i [has]", u"have"},
          {grammar, u"and|but|so|because|if|when|that|think i [has]", u"have"},
          {grammar, u"^ i [does]", u"do"},
          {typo, u"i|you|we|they [hasn't]", u"haven't"},
          {typo, u"he|she|it [haven't]", u"hasn't"},
          {{R::spacing}, u"[alot]", u"a lot"},
          {grammar, u"^ there|here [is] two|three|four|five|six|seven|eight|nine|ten|many|several|few", u"are"},
          {grammar, u"^ there|here [was] two|three|four|five|six|seven|eight|nine|ten|many|several|few", u"were"},
          // yours, theirs, hers, ours
          {apostrophe, u"[your's]", u"yours"},
          {apostrophe, u"[their's]", u"theirs"},
          {apostrophe, u"[her's]", u"hers"},
          {apostrophe, u"[our's]", u"ours"},
          // myself, itself, everywhere, instead typed apart
          {{R::spacing}, u"[my self]", u"myself"},
          {{R::spacing}, u"[your self]", u"yourself"},
          {{R::spacing}, u"[him self]", u"himself"},
          {{R::spacing}, u"[it self]", u"itself"},
          {{R::spacing}, u"[our selves]", u"ourselves"},
          {{R::spacing}, u"[your selves]", u"yourselves"},
          {{R::spacing}, u"[them selves]", u"themselves"},
          {{R::spacing}, u"[every where]", u"everywhere"},
          {{R::spacing}, u"[in stead] of", u"instead"},
      },
      {
          // Words that say how something is, seldom before a noun after
          // "its", "your" or "their" when the clause ends or goes on as
          // after "it is" ("its ready", "your free tomorrow").
          {u"beState",
           {u"ready", u"done", u"finished", u"over", u"late", u"hard", u"easy", u"true", u"fine",
            u"okay", u"ok", u"possible", u"impossible", u"important", u"necessary", u"obvious", u"cold", u"hot",
            u"warm", u"freezing", u"raining", u"snowing", u"sunny", u"windy", u"dark", u"funny", u"weird",
            u"strange", u"sad", u"awesome", u"amazing", u"perfect", u"crazy", u"broken", u"gone", u"free",
            u"cheap", u"expensive", u"likely", u"unlikely", u"difficult", u"tough", u"dangerous",
            u"normal", u"lovely", u"wonderful", u"terrible", u"horrible", u"awful", u"busy", u"tired", u"sick",
            u"sure", u"wrong", u"lucky", u"ill", u"here", u"there", u"away", u"worried", u"scared", u"afraid",
            u"excited", u"happy", u"invited", u"correct"}},
          {u"youreState", {u"kidding", u"joking", u"lying", u"crazy", u"mad", u"brilliant", u"hilarious", u"sweet"}},
          // What goes on after "it is ready" and the like.
          {u"afterState",
           {u"to", u"that", u"for", u"about", u"with", u"now", u"today", u"tonight", u"tomorrow", u"again",
            u"enough", u"outside", u"already", u"anyway", u"though", u"too", u"yet", u"and", u"but", u"so",
            u"because", u"when", u"if", u"as", u"at", u"in"}},
          // Verbs in -ing that after a possessive would seldom be a noun.
          {u"itsProgressive",
           {u"raining", u"snowing", u"happening", u"coming", u"starting", u"looking", u"taking", u"hurting",
            u"pouring", u"working", u"killing", u"getting", u"becoming", u"costing", u"turning", u"moving",
            u"sounding", u"showing", u"doing", u"trying", u"helping"}},
          {u"youreProgressive",
           {u"coming", u"trying", u"doing", u"getting", u"looking", u"waiting", u"leaving", u"staying",
            u"talking", u"moving", u"saying", u"feeling", u"lying", u"acting", u"missing", u"wasting"}},
          {u"afterProgressive",
           {u"a", u"an", u"the", u"me", u"you", u"him", u"her", u"us", u"them", u"it", u"my", u"your", u"his",
            u"our", u"their", u"to", u"up", u"out", u"on", u"off", u"down", u"over", u"back", u"away", u"home",
            u"here", u"there", u"well", u"fine", u"better", u"worse", u"now", u"again", u"so", u"really", u"too",
            u"soon", u"late", u"hard", u"outside", u"everywhere", u"like", u"at",
            u"with", u"great", u"good", u"bad", u"ok", u"okay", u"right", u"silly", u"stupid", u"rude",
            u"serious", u"ridiculous", u"sick", u"tired", u"heavily", u"nowhere", u"quickly"}},
          // What follows "its" as "it is": never the noun "its" asks for.
          {u"afterIts",
           {u"a", u"an", u"the", u"not", u"been", u"just", u"all", u"so", u"very", u"too", u"really", u"only",
            u"also", u"still", u"always", u"never", u"quite", u"about", u"over", u"gonna", u"going", u"getting",
            u"my", u"your", u"his", u"her", u"our", u"their", u"this", u"that", u"what", u"how", u"time",
            u"like", u"because", u"here", u"there", u"me", u"you", u"him", u"us", u"them", u"ok", u"okay",
            u"fine", u"hard", u"true", u"easy", u"no", u"ready", u"done", u"late", u"now", u"then", u"why",
            u"when", u"where", u"who", u"it", u"and", u"but", u"or", u"if", u"as", u"to", u"in", u"on", u"at",
            u"for", u"with", u"by", u"of", u"from", u"up", u"out", u"more", u"less", u"much", u"better",
            u"worse", u"best", u"worst", u"nice", u"good", u"bad", u"great", u"important", u"possible"}},
          {u"tooState",
           {u"tired", u"late", u"early", u"busy", u"big", u"small", u"hot", u"cold", u"expensive", u"hard",
            u"difficult", u"long", u"young", u"old", u"fast", u"slow", u"soon", u"loud", u"heavy", u"sick",
            u"scared", u"afraid", u"lazy", u"full", u"tight", u"complicated", u"easy", u"strong", u"weak",
            u"quiet", u"noisy", u"crowded", u"boring", u"dangerous", u"far", u"often", u"little", u"bright",
            u"dark", u"sweet", u"salty", u"spicy", u"shy", u"nervous", u"drunk", u"tall", u"short", u"much",
            u"many"}},
          // Nouns seldom after "there" but as the things of their owner.
          {u"possessed",
           {u"house", u"houses", u"car", u"cars", u"kids", u"children", u"parents", u"friends", u"family", u"families",
            u"names", u"jobs", u"phones", u"lives", u"mother", u"father", u"mom", u"dad", u"dog", u"dogs", u"bags",
            u"homework", u"son", u"daughter", u"teacher", u"boss", u"minds", u"heads", u"hands", u"keys", u"clothes",
            u"shoes", u"books", u"own", u"best", u"favorite", u"favourite"}},
          // Things something or someone has, never said to be what "it is".
          {u"ownedThing",
           {u"tail", u"name", u"color", u"colour", u"size", u"shape", u"price", u"owner", u"lid", u"wheels", u"legs",
            u"head", u"eyes", u"roots", u"leaves", u"users", u"members", u"house", u"car", u"phone", u"homework",
            u"money", u"keys", u"names", u"mind", u"minds", u"bags", u"clothes", u"heads", u"jobs", u"lives"}},
          {u"pluralDeterminer",
           {u"the", u"my", u"your", u"our", u"their", u"these", u"those", u"all", u"many", u"some", u"most",
            u"both", u"two", u"three", u"four", u"five", u"several"}},
          {u"pluralNoun",
           {u"people", u"children", u"men", u"women", u"kids", u"guys", u"parents", u"friends", u"students",
            u"teachers", u"things", u"cars", u"dogs", u"cats", u"prices", u"results", u"questions", u"problems",
            u"shoes", u"clothes", u"keys", u"books", u"rules", u"plans", u"eyes", u"hands", u"feet", u"teeth"}},
          // Things counted, which take "fewer".
          {u"countedThings",
           {u"people", u"things", u"mistakes", u"errors", u"problems", u"words", u"items", u"students",
            u"questions", u"options", u"choices", u"calories", u"cars", u"books", u"friends", u"employees",
            u"customers", u"users", u"bugs", u"steps", u"children", u"jobs", u"members", u"pages", u"cases"}},
          {u"soExcited",
           {u"so", u"very", u"really", u"too", u"soo", u"super", u"pretty", u"am", u"i'm", u"we're", u"you're",
            u"they're", u"he's", u"she's", u"getting", u"feel", u"felt"}},
          {u"relative", {u"mom", u"dad", u"mother", u"father", u"wife", u"husband", u"brother", u"sister"}},
          {u"plainVerb",
           {u"go", u"be", u"do", u"see", u"get", u"make", u"take", u"know", u"say", u"come", u"find", u"give", u"tell",
            u"work", u"call", u"ask", u"help", u"eat", u"buy", u"pay", u"play", u"move", u"live", u"leave", u"meet",
            u"talk", u"read", u"write", u"learn", u"sleep", u"stay", u"wait", u"keep", u"start", u"stop", u"bring",
            u"show", u"put", u"visit", u"watch", u"finish", u"change", u"cook", u"drive", u"travel", u"study"}},
          {u"letsVerb",
           {u"go", u"see", u"do", u"get", u"talk", u"meet", u"try", u"make", u"start", u"have", u"eat", u"be",
            u"hope", u"say", u"play", u"take", u"find", u"just", u"not", u"move", u"keep", u"check", u"wait",
            u"grab", u"call", u"stop", u"think", u"face", u"put", u"leave", u"begin", u"work", u"discuss", u"look",
            u"hang", u"celebrate", u"focus", u"continue", u"plan", u"catch", u"set", u"chat", u"schedule",
            u"review", u"fix", u"finish", u"head", u"build", u"agree", u"pray", u"hear", u"dance", u"watch",
            u"sort", u"figure", u"all"}},
      }};
  // The lists keep a row from firing on a correct possessive. "your free tomorrow" is changed
  // because "free" is in beState and "tomorrow" in afterState; "your free ticket" stays, since
  // "ticket" is in no list that the rows for "your" ask for there. Adding a common noun to
  // afterState would turn such correct phrases into mistakes, so weigh a new word against the rows
  // that use its list. The table is built at the first call, and the reference stays good until
  // the program ends.
  return table;
}

// Word lists for the check of a word typed twice in a row. The first holds words whose repetition
// is a slip ("the the"), the second those that people repeat on purpose or that grammar lets meet:
// "very very", "knock knock", "had had", "gave her her coat".
const DoubledWords& doubled() {
  static const DoubledWords words{
      .neverTwice = {u"the", u"a", u"an", u"to", u"of", u"in", u"on", u"at", u"for", u"from", u"with", u"by", u"and",
                     u"or", u"but", u"my", u"your", u"his", u"its", u"our", u"their", u"i", u"we", u"they", u"he",
                     u"she", u"is", u"are", u"was", u"were", u"will", u"would", u"should", u"could", u"can", u"have",
                     u"has", u"this", u"these", u"those", u"than", u"then", u"if", u"about", u"into", u"onto", u"you",
                     u"be", u"been", u"not", u"it's", u"i'm", u"don't", u"it", u"me", u"him", u"them", u"us"},

      .mayStandTwice = {u"very", u"really", u"much", u"many", u"more", u"far", u"long", u"bye", u"yes", u"yeah",
                        u"okay", u"hey", u"please", u"now", u"come", u"run", u"well", u"there", u"knock", u"tick",
                        u"tock", u"boo", u"bla", u"blah", u"chop", u"quick", u"again", u"over", u"round", u"around",
                        u"never", u"that", u"had", u"haha", u"hip", u"night", u"baby", u"pretty", u"big", u"little",
                        u"tut", u"choo", u"cha", u"hush", u"wait", u"down", u"out", u"off", u"bang", u"boom", u"ding",
                        u"dong", u"beep", u"honk", u"woof", u"yum", u"yay", u"wow", u"ooh", u"hmm", u"hello", u"what", u"who", u"mama", u"papa", u"dada", u"go", u"one", u"two", u"bad", u"good", u"ever",
                        u"faster", u"higher", u"slowly", u"step", u"side", u"face", u"hand", u"back", u"time", u"day",
                        u"year", u"row", u"her", u"sorry", u"stop", u"help", u"hurry", u"quickly", u"away", u"too",
                        u"all", u"three", u"mine", u"later"},
  };
  // No word is in both lists, and a new one should go into one of them at most. That is why "her"
  // is missing beside "his" and "their" in the first: it is an object as well as a possessive, so
  // two in a row can be right.
  return words;
}

// Words that begin with a vowel letter and a consonant sound, and with an h
// not spoken: the article before them is the exception.
bool soundsLikeConsonant(std::u16string_view lower) {
  // Beginnings, not whole words, so that one entry covers a family: "uni" takes "unit" and
  // "university", "eu" takes "European", "use" takes "useful". A short entry reaches far; before
  // adding one, think of the other words that begin with the same letters.
  static const GrammarWords starts{u"one", u"once", u"uni", u"use", u"usu", u"uti", u"ura", u"uri", u"uro",
                                   u"ure", u"eu", u"ewe", u"ouija", u"ubiq", u"uk", u"ufo"};
  // The comparison is exact, so the word has to come in lower case, as indefiniteArticles passes
  // it. The same holds for the three lookups that follow.
  return std::ranges::any_of(starts, [&](const std::u16string& start) { return lower.starts_with(start); });
}

// Decides in both directions: "a hour" becomes "an hour", and "an hour" is kept from becoming "a
// hour".
bool silentH(std::u16string_view lower) {
  // Derived words come along with their beginning: "hourly", "honesty", "honorable", "heirloom".
  static const GrammarWords starts{u"hour", u"honest", u"honor", u"honour", u"heir"};
  return std::ranges::any_of(starts, [&](const std::u16string& start) { return lower.starts_with(start); });
}

// Words whose h some write "an" before ("an historic", "an hotel").
bool softH(std::u16string_view lower) {
  // Asked only when "an" was typed. "an hotel" is left because of this list, and "a hotel" is left
  // because silentH doesn't know it, so both ways of writing stand.
  static const GrammarWords starts{u"histor", u"hotel", u"hero", u"habit", u"hypo", u"hyster", u"herb", u"homage"};
  return std::ranges::any_of(starts, [&](const std::u16string& start) { return lower.starts_with(start); });
}

// Words that begin with a u spoken as in "up".
bool spokenUp(std::u16string_view lower) {
  // The n of "un-" is listed with the letter after it, because "un" alone would also take "unit"
  // and "union", which begin with the sound of "you".
  static const GrammarWords starts{u"unb", u"unc", u"und", u"une", u"unf", u"ung", u"unh", u"unk", u"unl",
                                   u"unm", u"unn", u"uno", u"unp", u"unr", u"uns", u"unt", u"unu", u"unw",
                                   u"up", u"ugl", u"umb", u"ult", u"utt", u"ush", u"ups"};
  // A word that matched both this list and soundsLikeConsonant would keep whichever article was
  // typed, since the two branches that weigh a u want one list without the other. No beginning is
  // shared now; keep it so when adding to either, or the new entry does nothing.
  return std::ranges::any_of(starts, [&](const std::u16string& start) { return lower.starts_with(start); });
}

// Words an article never stands before: "a" and "an" before them are
// letters or another language's words ("plan a or b", "a la carte").
const GrammarWords& noArticleBefore() {
  // Whole words here, unlike the beginnings above: "on" stops the check, "onion" doesn't. The list
  // guards both articles, so "an" before one of these stays too.
  static const GrammarWords words{u"a", u"an", u"and", u"or", u"of", u"on", u"in", u"is", u"it", u"its",
                                  u"if", u"as", u"at", u"are", u"am", u"all", u"any", u"also", u"only",
                                  u"up", u"out", u"over", u"each", u"every", u"either", u"else", u"ever",
                                  u"one", u"la", u"el", u"le", u"les", u"los", u"las", u"un", u"une", u"una",
                                  u"i", u"into", u"onto", u"upon", u"unless", u"until", u"under", u"even",
                                  u"about", u"after", u"again", u"against", u"among", u"although", u"always"};
  return words;
}

// "a" before a vowel sound, "an" before a consonant sound.
void indefiniteArticles(const GrammarText& text, std::vector<GrammarFix>& fixes) {
  const auto& tokens = text.tokens;
  // Looks at neighbouring pairs, so the last token is never taken for an article, and a text of no
  // tokens or one runs no round. Writing the bound as i + 1 < size matters: size - 1 would wrap
  // round to a huge number for an empty text.
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    const GrammarToken& article = tokens[i];
    const GrammarToken& word = tokens[i + 1];
    // A line break between the two means that the article may end one line and the word begin
    // another, so they needn't belong together. Shouted words are left because capitals hide
    // whether the word is spelled out.
    if (!article.isWord() || !word.isWord() || word.lineBreakBefore || text.isShouted(word)) continue;
    if (article.lower != u"a" && article.lower != u"an") continue;
    // The typed form still has its capital, which lower has lost. It is needed twice: to tell the
    // letter A from the article just below, and to give the new article the look of the old one at
    // the end.
    const std::u16string_view typedArticle = text.typed(article);
    // A capital A inside a sentence is a letter ("Plan A").
    if (typedArticle.front() == u'A' && !text.startsSentence(i)) continue;
    const std::u16string_view typedWord = text.typed(word);
    const auto characters = text::characters(typedWord);
    // A single character is a letter or a sign rather than a word with a first sound of its own
    // ("a b"), so there is nothing here to judge by.
    if (characters.size() < 2 || noArticleBefore().contains(word.lower)) continue;
    // Capitals are read letter by letter ("an FBI agent").
    if (!text::anyCharacter(typedWord, text::isLowercaseCharacter)) continue;
    const char16_t first = word.lower.front();
    // Only a first guess, from spelling: u and h go by sound and get their own branches below, and
    // so do words such as "European".
    const bool vowelLetter = std::u16string_view(u"aeiou").find(first) != std::u16string_view::npos;
    // Stays empty when the article is right or the case is open, and nothing is proposed then. For
    // "an", three cases lead to "a": a plain consonant ("an car"), an h that is spoken ("an
    // house") and a vowel letter with a consonant sound ("an university"). An x is left out
    // because "an x-ray" is right, and letters beyond ASCII because the lists say nothing of how
    // they sound.
    std::u16string_view wanted;
    // For "a", three cases lead to "an": "a apple" by its vowel letter, "a umbrella" through "umb"
    // in spokenUp, and "a hour" through silentH. "a European" stays because of "eu". A u in
    // neither list, as in "a urgent", stays as well: without an entry the sound isn't known, and a
    // missed mistake costs less than a wrong fix.
    if (article.lower == u"a" && vowelLetter && first != u'u' && !soundsLikeConsonant(word.lower)) wanted = u"an";
    else if (article.lower == u"a" && first == u'u' && spokenUp(word.lower) && !soundsLikeConsonant(word.lower)) wanted = u"an";
    else if (article.lower == u"a" && first == u'h' && silentH(word.lower)) wanted = u"an";
    else if (article.lower == u"an" && !vowelLetter && first != u'h' && first != u'x' && text::isLetter(characters.front()) &&
             first < 0x80)
      wanted = u"a";
    else if (article.lower == u"an" && first == u'h' && !silentH(word.lower) && !softH(word.lower)) wanted = u"a";
    else if (article.lower == u"an" && soundsLikeConsonant(word.lower) && !spokenUp(word.lower)) wanted = u"a";
    // The choice rests on the word's first letters, so it is made only when the word is known as
    // written. A mistyped word may get another first letter once corrected, and with it the other
    // article. The lookup comes last so that it runs just for words whose article would change.
    if (wanted.empty() || !isKnownAsWritten(typedWord, CorrectionLanguage::english)) continue;
    // The range covers the article alone. The word after it gave the reason but isn't touched, so
    // a fix for that word can stand beside this one.
    fixes.push_back({article.start, article.end, text.inTextStyle(wanted, typedArticle), grammar});
  }
}

// Listed one by one, because the ending -er would also take "water", "after" or "never". A
// comparative missing here is still found when it is made with "more" or "less", as in "more
// expensive then".
const GrammarWords& comparatives() {
  static const GrammarWords words{
      u"more",    u"less",    u"fewer",   u"better",  u"worse",   u"bigger",  u"smaller", u"larger",  u"greater",
      u"higher",  u"lower",   u"faster",  u"slower",  u"older",   u"younger", u"longer",  u"shorter", u"easier",
      u"harder",  u"cheaper", u"stronger", u"weaker", u"richer",  u"poorer",  u"happier", u"heavier", u"warmer",
      u"colder",  u"hotter",  u"cooler",  u"nicer",   u"smarter", u"taller",  u"wider",   u"deeper",  u"quicker",
      u"safer",   u"simpler", u"cleaner", u"louder",  u"quieter", u"newer",   u"busier",  u"prettier", u"funnier"};
  return words;
}

// "better then": "than" after a comparative, unless the sentence is a
// condition ("if it gets colder then we leave"), where only what never
// follows "then" tells.
void thenAfterComparatives(const GrammarText& text, std::vector<GrammarFix>& fixes) {
  // Words that open a condition or a point in time, which "then" rightly answers: "once it gets
  // warmer then we go".
  static const GrammarWords conditions{u"if", u"when", u"once", u"whenever", u"unless", u"until", u"soon",
                                       u"after", u"as"};
  // Words that can complete a comparison but would hardly begin what happens next: "better then
  // me", "later then usual". They count as proof of "than" twice below: they let the search look
  // further back for the comparative, and they outweigh a condition in the same sentence.
  static const GrammarWords onlyAfterThan{u"me", u"him", u"her", u"us", u"them", u"ever", u"before", u"usual",
                                          u"expected", u"anyone", u"anything", u"everyone", u"everything",
                                          u"anybody", u"everybody", u"necessary", u"needed", u"average",
                                          u"normal", u"planned", u"last", u"yesterday", u"mine", u"yours",
                                          u"ours", u"theirs", u"hers"};
  // After these, "then" is likely the adverb of time, as in "it was better then and it still is",
  // so the comparative before it proves nothing.
  static const GrammarWords afterThen{u"and", u"but", u"so", u"or", u"too", u"as", u"because", u"when",
                                      u"already", u"though", u"anyway", u"now", u"again", u"either"};
  const auto& tokens = text.tokens;
  // "each" or "one" before the word takes it out: in "one more then we leave" the "more" counts
  // something, and nothing is compared. The test at > 0 comes first because the token before is
  // read only when there is one.
  auto isComparative = [&](std::size_t at) {
    return tokens[at].isWord() && comparatives().contains(tokens[at].lower) &&
           !(at > 0 && tokens[at - 1].isWord() && (tokens[at - 1].lower == u"each" || tokens[at - 1].lower == u"one"));
  };
  // Starts at 1 and stops one short of the end, since "then" is judged by the word on both its
  // sides. As the first or last token it is left alone.
  for (std::size_t i = 1; i + 1 < tokens.size(); ++i) {
    const GrammarToken& then = tokens[i];
    const GrammarToken& next = tokens[i + 1];
    if (then.lower != u"then" || !tokens[i - 1].isWord() || !next.isWord() || next.lineBreakBefore) continue;
    if (text.isShouted(then) || afterThen.contains(next.lower)) continue;
    // Right after the comparative, after "more" or "less" and its word
    // ("more expensive then"), or further on in the clause when only
    // "than" takes what follows ("better at chess then me").
    bool afterComparative = isComparative(i - 1) ||
                            (i >= 2 && tokens[i - 2].isWord() &&
                             (tokens[i - 2].lower == u"more" || tokens[i - 2].lower == u"less"));
    // Walks back for a comparative further off, and reads token back - 1 in each round. In "better
    // at chess then me" "then" is token 3: back = 2 reads "at", back = 1 reads "better" and the
    // walk ends. The limit of 6 lets it reach the sixth token before "then" and no further. The
    // test back > 0 must stay, as it guards both the read and the unsigned counter.
    for (std::size_t back = i - 1; !afterComparative && onlyAfterThan.contains(next.lower) && back > 0 &&
                                   !text.startsClause(back + 1) && i - back < 6;
         --back)
      afterComparative = isComparative(back - 1);
    if (!afterComparative) continue;
    // Looks for a condition between the sentence's start and "then". For "if it gets colder then
    // we leave" the loop reads "gets", "it" and "if", and the last sets the flag. The word right
    // before "then" isn't read; in the nearest case that is the comparative itself.
    bool condition = false;
    for (std::size_t back = i - 1; back > 0 && !text.startsSentence(back); --back)
      condition = condition || conditions.contains(tokens[back - 1].lower);
    // A condition alone doesn't settle it. "if it gets colder then we leave" is kept, as "we" can
    // begin what follows, but "if it gets colder then usual" still becomes "than", because "usual"
    // is in onlyAfterThan.
    if (condition && !onlyAfterThan.contains(next.lower)) continue;
    fixes.push_back({then.start, then.end, text.inTextStyle(u"than", text.typed(then)), grammar});
  }
}

// Finds the verb whose plain form is exactly this word, which has to be in lower case. Null means
// that the word is no plain form in the list: callers must test for it and then leave the word as
// it is. "goes" and "went" give null here, since only the base is compared.
const EnglishVerbForms* verbOfBase(std::u16string_view lower) {
  const auto verbs = commonEnglishVerbs();
  // A search from the front: where two entries had the same base, the first would be used.
  const auto found = std::ranges::find(verbs, lower, &EnglishVerbForms::base);
  return found == verbs.end() ? nullptr : &*found;
}

// "she go home": the verb after "he" or "she" at a clause's start in its
// third-person form.
void thirdPerson(const GrammarText& text, std::vector<GrammarFix>& fixes) {
  const auto& tokens = text.tokens;
  // Two tokens at a time, subject and verb side by side. With a word between them, as in "she
  // often go", the second token is no verb of the list and the pair is passed over.
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    const GrammarToken& subject = tokens[i];
    const GrammarToken& verb = tokens[i + 1];
    if (!subject.isWord() || !verb.isWord() || (subject.lower != u"he" && subject.lower != u"she")) continue;
    if (text.isShouted(verb)) continue;
    // The place of the subject matters because the plain form is right after a helping verb: in
    // "did she go home" or "let's see if he can" changing the verb would do harm. "she" in the
    // first doesn't begin its clause and follows none of the four joining words, so it is skipped.
    const bool clauseStart = text.startsClause(i) ||
                             (i > 0 && tokens[i - 1].isWord() &&
                              GrammarWords{u"and", u"but", u"because", u"so"}.contains(tokens[i - 1].lower));
    if (!clauseStart) continue;
    // Doubles as the test for a mistake. "goes" isn't a base, so a correct sentence ends here;
    // "go" is one, and its entry also supplies "goes".
    const EnglishVerbForms* forms = verbOfBase(verb.lower);
    if (!forms) continue;
    // "she go home" but not "she go-kart", nor a question without its mark.
    if (i + 2 < tokens.size() && text.typed(tokens[i + 2]) == u"-" ) continue;
    // The form comes from the list rather than from adding an s, so "go" gives "goes" and "try"
    // gives "tries".
    fixes.push_back({verb.start, verb.end, text.inTextStyle(forms->third, text.typed(verb)), grammar});
  }
}

// Past forms that are also other words ("a saw", "broke" for no money,
// "felt", "found"): never changed after "to" or a modal.
bool pastIsAlsoAnotherWord(std::u16string_view past) {
  // Consulted after a modal, "do" or "to", where such a word may be a noun or adjective: "from
  // wool to felt", "due to broke friends". It has no say after "have", where the past is compared
  // with the participle instead.
  static const GrammarWords words{u"saw", u"broke", u"thought", u"found", u"felt", u"paid", u"won", u"made",
                                  u"sent", u"spent", u"built", u"sold", u"kept", u"told", u"said"};
  return words.contains(past);
}

// "can goes", "didn't went", "did you went", "to went": the plain verb after
// a modal, after "do" not or "do" and its subject, and after "to"; "have
// went": the participle after "have".
void verbFormsAfterAuxiliaries(const GrammarText& text, std::vector<GrammarFix>& fixes) {
  // The lists below sort the helping words by what they ask of the verb. Modals want the plain
  // form, "have" and its kin the participle. "do" wants the plain form too, but counts only with
  // its "not" or with a subject after it.
  static const GrammarWords modals{u"could", u"would", u"should", u"might", u"must", u"cannot", u"can't",
                                   u"couldn't", u"wouldn't", u"shouldn't", u"won't", u"mustn't", u"can", u"will",
                                   u"shall"};
  // "can" and "will" are nouns too ("the can looks dented").
  static const GrammarWords nounsToo{u"can", u"will"};
  // Words before "can" or "will" that make it a noun: "the can", "free will", "last will". They
  // matter for these two alone; "could" or "must" stays a modal whatever stands before it.
  static const GrammarWords determiners{u"the", u"a", u"an", u"his", u"her", u"my", u"your", u"their", u"our",
                                        u"its", u"this", u"that", u"free", u"good", u"last", u"no"};
  static const GrammarWords doNot{u"don't", u"doesn't", u"didn't"};
  static const GrammarWords doQuestions{u"do", u"does", u"did", u"don't", u"doesn't", u"didn't"};
  // Subjects that may stand between "do" and its verb in a question. Pronouns are enough to be
  // sure where the verb comes: after a name or a longer subject its place would be a guess.
  static const GrammarWords subjects{u"i", u"you", u"he", u"she", u"it", u"we", u"they"};
  static const GrammarWords haves{u"have", u"has", u"had", u"haven't", u"hasn't", u"hadn't", u"i've",
                                  u"you've", u"we've", u"they've", u"could've", u"should've", u"would've",
                                  u"might've", u"must've"};
  // Words that may stand between "have" and its participle: "have already went" is read as "have
  // went". One such word is skipped, not a row of them.
  static const GrammarWords inBetween{u"already", u"never", u"just", u"ever", u"always", u"not", u"also",
                                      u"finally", u"all", u"really"};
  const auto& tokens = text.tokens;
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    const GrammarToken& auxiliary = tokens[i];
    if (!auxiliary.isWord()) continue;
    // Index of the token taken for the verb. It moves on at most once, since no word is in both
    // haves and doQuestions, and each step is taken only if another token follows. That keeps
    // tokens[at] within the text without a further test.
    std::size_t at = i + 1;
    const bool have = haves.contains(auxiliary.lower);
    if (have && at + 1 < tokens.size() && inBetween.contains(tokens[at].lower)) ++at;
    // "did you went": a question's subject between
    const bool question = doQuestions.contains(auxiliary.lower) && at + 1 < tokens.size() &&
                          subjects.contains(tokens[at].lower);
    // In "did you went" the subject is passed and "went" becomes the verb to judge.
    if (question) ++at;
    const GrammarToken& verb = tokens[at];
    if (!verb.isWord() || verb.lineBreakBefore || text.isShouted(verb)) continue;
    const bool afterDeterminer = i > 0 && tokens[i - 1].isWord() && determiners.contains(tokens[i - 1].lower);
    // "the can goes bad" is about a thing, so "goes" is right there; in "she can goes" the word
    // before is "she", the modal counts and "goes" becomes "go".
    const bool modal = modals.contains(auxiliary.lower) && !(nounsToo.contains(auxiliary.lower) && afterDeterminer);
    // True for a question without "not" as well, whatever the name says. The two ask the same of
    // the verb: "didn't went" and "did you went" both want "go".
    const bool negated = doNot.contains(auxiliary.lower) || question;
    // Kept apart from the modals because "to" is often a preposition, with a noun or adjective
    // after it. It therefore takes part only in the branch for irregular past forms, and "to works
    // of art" or "to used cars" stays.
    const bool to = auxiliary.lower == u"to";
    std::u16string_view wanted;
    // Goes through the forms of the listed verbs until one of them gives a replacement. A form
    // that belongs to two verbs is settled by the order of the list.
    for (const EnglishVerbForms& forms : commonEnglishVerbs()) {
      // Tells verbs whose past can't stand for the participle, such as "went" and "gone". For
      // "walked" the two are alike, so "have walked" is right. Where past and base are alike, the
      // typed word may be something else than a past, so it isn't judged.
      const bool strongPast = forms.past != forms.participle && forms.past != forms.base;
      // Which form was typed, and after what, picks the branch. "have went" gives "gone"; "can
      // goes" gives "go"; "to went" gives "go". A past ending in -ed changes only after "do":
      // "didn't walked" gives "walk", but "could walked" stays. The ending is tested by its
      // letters, so an irregular past such as "led" falls under the -ed branch too.
      if (have && strongPast && verb.lower == forms.past) wanted = forms.participle;
      else if ((modal || negated) && verb.lower == forms.third) wanted = forms.base;
      else if ((modal || negated || to) && verb.lower == forms.past && forms.past != forms.base &&
               !forms.past.ends_with(u"ed") && !pastIsAlsoAnotherWord(forms.past))
        wanted = forms.base;
      else if (negated && verb.lower == forms.past && forms.past.ends_with(u"ed")) wanted = forms.base;
      if (!wanted.empty()) break;
    }
    // No branch matched: the form is right, the verb isn't listed, or no helping word was there at
    // all. In "could have went" the round for "could" ends here with "have" as its verb, and the
    // round for "have" finds the mistake.
    if (wanted.empty()) continue;
    fixes.push_back({verb.start, verb.end, text.inTextStyle(wanted, text.typed(verb)), grammar});
  }
}

// "he get's up": no apostrophe in a verb after its subject.
void apostropheInVerbs(const GrammarText& text, std::vector<GrammarFix>& fixes) {
  // After these a word in 's is taken for a verb. After other words it may well be a possessive,
  // as in "the run's end", which has to keep its apostrophe.
  static const GrammarWords subjects{u"he", u"she", u"it", u"who", u"everyone", u"everybody", u"someone",
                                     u"somebody", u"nobody", u"everything", u"something", u"nothing"};
  const auto& tokens = text.tokens;
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    const GrammarToken& verb = tokens[i + 1];
    if (!tokens[i].isWord() || !subjects.contains(tokens[i].lower) || !verb.isWord() || !verb.lower.ends_with(u"'s"))
      continue;
    // Cuts off the apostrophe and the s, and asks for a verb with what is left: "get's" gives
    // "get". The subtraction can't go below zero, because ends_with has already made sure of those
    // two characters. "who it's for" ends here, as "it" is no verb.
    const EnglishVerbForms* forms = verbOfBase(std::u16string_view(verb.lower).substr(0, verb.lower.size() - 2));
    if (!forms) continue;
    // True when dropping the apostrophe is the whole repair. "get's" to "gets" is base plus s, so
    // the fix falls under apostrophes alone; "go's" to "goes" and "try's" to "tries" change
    // letters too and carry the typo rule as well.
    const bool lettersKept = forms->third == std::u16string(forms->base) + u"s";
    fixes.push_back(
        {verb.start, verb.end, text.inTextStyle(forms->third, text.typed(verb)), lettersKept ? apostrophe : apostropheAndTypo});
  }
}

}  // namespace

// Appends to fixes and clears nothing here, so entries already in the list stay. The checks
// written in this namespace add theirs in the order of the calls, which isn't the order of places
// in the text: an article near the end comes before a verb near the start. Whoever applies the
// fixes can't take the list as sorted by start. A new check belongs here as one more call, reading
// the text and adding to the same list.
void englishGrammar(const GrammarText& text, std::vector<GrammarFix>& fixes) {
  phrases().apply(text, fixes);
  doubledWords(text, doubled(), fixes);
  contractions(text, fixes);
  indefiniteArticles(text, fixes);
  thenAfterComparatives(text, fixes);
  thirdPerson(text, fixes);
  verbFormsAfterAuxiliaries(text, fixes);
  apostropheInVerbs(text, fixes);
}

}  // namespace quellmar
