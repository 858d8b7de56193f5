#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "pipeline/CorrectionLanguage.h"

namespace quellmar {

// How plausibly `typed` is a slip of the fingers for `intended`, as the
// cost of the cheapest way to get from one to the other (lower is likelier),
// or none beyond two slips. Letter case is ignored. The slips people make
// most cost least: i and e swapped in English ("wierd", 0.3), other two
// letters swapped, a doubled letter typed once or
// twice, an accent left off, an accented letter, an apostrophe, the last
// letter or a vowel between consonants left out, the second of two letters
// written twice close together left out ("propio"), French é and è for one
// another (0.2 to 0.5); another accent (0.5); a
// consonant that sounds alike (c, k, s, z, i, y) or a silent h left out
// (0.6); a key next to the intended one on the language's keyboard (0.7);
// a letter left out, or a for e or i, e for i, o for u (0.8);
// any other letter, or an accent typed but not meant (1; 1.5 for one the
// keyboard has no key for, typed with a dead key). A slip that
// changes the first letter costs 0.8 more: first letters are rarely
// mistyped. Where a language spells by ear: English full/ful at a word's
// end, Portuguese ch/x, ss/ç/s/c, s/c and
// Spanish b/v, ll/y and both's j/g, French lli/ill, f/ph, t/th, x/xc,
// ance/ence, geance/gence, nse/nce and a last ament/emment/amment, Italian cie/ce,
// gie/ge, co/cio, go/gio, zo/zio, ro/rio at a word's end, Dutch t/th, y for ij and d/dt at a
// word's end, German ß/ss/s, ck/k and a word's
// last ss for s and d for t
// for one another (0.3), a sound-alike
// consonant, at a word's start too but for Portuguese s and z there, and a
// Dutch c or k sounding k for the other (0.5),
// a silent h left out (0.6, no more). Where it writes
// accents often (Spanish, Portuguese, French): an accent typed on the wrong
// letter (0.2 for each half), or typed where the word has none (0.4).
// Letters a language writes for one another where they spell one sound
// (Portuguese "bruxa" as "brucha", "começam" as "comessam", "freges" as
// "frejes"; Spanish "vaso" as "baso", "calle" as "caye"; French
// "ailleurs" as "allieurs", "francophone" as "francofone", "excellent" as
// "exelent", "existence" as "existance"; Italian "spiagge" as "spiaggie",
// "messaggio" as "messaggo", "necessario" as "necessaro";
// a Dutch verb's
// "wordt" as "word" and "vind" as "vindt"), typed first, then meant. A c
// among them sounds s, and a g sounds j, only before e or i. Each letter
// is one UTF-16 unit.
struct SoundSpelling {
  std::u16string_view typed, intended;
  bool beforeFrontVowel = false;
  bool atEnd = false;  // only as a word's last letters
};
std::span<const SoundSpelling> soundSpellings(CorrectionLanguage language);

std::optional<double> typoCost(std::u16string_view typed, std::u16string_view intended, CorrectionLanguage language);

}  // namespace quellmar
