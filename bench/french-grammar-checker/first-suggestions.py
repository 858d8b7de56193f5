#!/usr/bin/python3
# Reads one text a line on standard input and writes each back with the
# first suggestion of every grammar and spelling error the French grammar
# checker (Debian's python3-grammalecte, its default options but those of
# typography: apostrophes, spaces, signs, numbers and units) finds applied,
# a tab, and the milliseconds the checking and fixing took.
import sys, time

from grammalecte import grammar_checker
from grammalecte.fr import gc_options

checker = grammar_checker.GrammarChecker("fr")
options = gc_options.getDefaultOptions()
options.update(dict.fromkeys(["typo", "apos", "esp", "nbsp", "num", "unit"], False))
checker.getParagraphErrors("Une phrase pour charger les règles.")

for line in sys.stdin:
    text = line.rstrip("\n")
    started = time.perf_counter()
    grammar, spelling = checker.getParagraphErrors(text, dOptions=options, bSpellSugg=True)
    # From the last error to the first, so that earlier spans keep their
    # place; an error overlapping one already applied is passed over.
    errors = sorted([*grammar, *spelling], key=lambda error: error["nStart"], reverse=True)
    limit = len(text) + 1
    for error in errors:
        suggestions = error.get("aSuggestions") or []
        if not suggestions or error["nEnd"] > limit:
            continue
        text = text[:error["nStart"]] + suggestions[0] + text[error["nEnd"]:]
        limit = error["nStart"]
    print("%s\t%f" % (text, 1000 * (time.perf_counter() - started)), flush=True)
