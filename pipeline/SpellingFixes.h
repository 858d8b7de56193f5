#pragma once

#include <stop_token>
#include <string>
#include <string_view>

#include "pipeline/CorrectionLanguage.h"

namespace quellmar {

// `text` (one chunk, protected text already masked) with the misspelled
// words of `language` fixed where the evidence leaves no doubt, and nothing
// else changed. A word is fixed only when `language` does not know it and no
// other language writes it (a word another dictionary knows but whose word
// counts do not hold it, "travial", is fixed for the commonest slips only),
// and one known word of `language` stands out as the
// slip it was: the spell checker's candidates (up to two slips away) ranked
// by typoCost, the best clearly ahead of the next (closer still for what may
// be a name), or, among slips about as likely, one word written far more
// often than the others; never when a slightly less likely slip gives a far
// more common word. Beyond those ratios, a plain word of some length is
// fixed when the cost of its slips and how often the candidate is written
// together put one common word clearly ahead of every other, within a cost
// that grows with the word's length (to two whole slips in a long English,
// French or Italian word). Left as
// written: tokens with digits, dots, slashes, "@" or "_", inner capitals or
// all capitals; words next to protected text; a word with a hyphen at
// either end, part of compounds written apart ("Wahrheits- oder"); short words (but two letters
// swapped, a doubled letter typed once or accents left off, into a very
// common word: "teh", "wil", "piu"); and every word of a
// chunk with as many words that other languages write as of `language` (it
// is probably another one).
// The dictionaries asked are those of `language` and of the `corrected`
// languages (the user's enabled ones); every other language answers from
// its lighter word list (isListedWord), so its dictionary is never loaded.
// Also fixed, even in a word another language knows: a missing apostrophe
// the dictionary knows ("dont") and accents left off a common word
// ("reunion"); and a word another language writes, but not English, when
// no other word of the chunk is of that language alone and it is a common
// slip of a very common word of `language` ("wil": "will", "posible":
// "possible"); in a chunk plainly of English, German, Dutch or French, a
// slip of a word only other languages write (a cheap one in German, or
// where even a short word of theirs is near) into one the language's counts
// hold, not English, but in
// French for a slip other than accents ("traffic": «trafic», "language":
// «langage»). And German ae,
// oe, ue and ss written for umlauts and ß, ß where the reformed spelling
// writes ss ("daß": "dass"), and
// German nouns written in lower case mid-sentence when only the capitalised
// form is a word, and the English pronoun "i" as "I". The word after an
// elision is fixed as a word of its own ("l'hopital": "l'hôpital", "l'Eglise":
// "l'Église").
// Throws platform::Cancelled when `stop` is requested between two words.
std::u16string fixingSpelling(std::u16string_view text, CorrectionLanguage language, const LanguageSet& corrected,
                              const std::stop_token& stop);

}  // namespace quellmar
