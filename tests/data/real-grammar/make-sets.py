#!/usr/bin/env python3
"""Builds the sets of real grammar and other slips in this folder.

Source: the <example> lines of a grammar checker's rule files (LanguageTool,
LGPL-2.1-or-later), excerpts of which are kept as they stand in
<language>.examples, a line before each excerpt naming the file, commit,
stretch and rules it comes from. The checker's authors wrote them, most from
text found in the wild; this project wrote none of them and tunes no rule on them.

An example with a correction is a slip: typed is the example without its
markers, intended the example with the marked words replaced by the
correction (each of the corrections "a|b" gives one intended sentence). An
example without one is a sentence written right, and so is each slip's first
intended sentence; examples marked incorrect without a correction, or with an
empty one (a rule that only warns), are slips whose intended sentence is the
next example marked correct, when the two begin or end with the same word. A
correction's typographic apostrophe is the one the sentence is typed with. Only
sentences of three words or more.

Usage: make-sets.py   (writes <language>.tsv next to each <language>.examples)
"""
import glob, html, os, re

here = os.path.dirname(os.path.abspath(__file__))
example = re.compile(r'<example((?: [a-z]+=(?:"[^"]*"|\'[^\']*\'))*)>(.*)</example>')
attribute = re.compile(r' ([a-z]+)=(?:"([^"]*)"|\'([^\']*)\')')
marked = re.compile(r'^(.*)<marker>(.*)</marker>(.*)$')


def plain(s):
    return ' '.join(html.unescape(s).split())


def alike(a, b):
    a, b = a.lower().split(), b.lower().split()
    return a[0] == b[0] or a[-1] == b[-1]


def sentences(path):
    slips, clean = [], []
    with open(path, encoding='utf-8') as f:
        lines = [line.strip() for line in f if not line.startswith('#')]
    unpaired = []  # examples marked incorrect without a correction, until the correct one
    for line in lines:
        m = example.fullmatch(line)
        if not m:
            raise SystemExit('%s: not an example: %s' % (path, line))
        attributes, body = m.groups()
        attributes = {name: double or single for name, double, single in attribute.findall(attributes)}
        correction, kind = attributes.get('correction'), attributes.get('type')
        parts = marked.match(body)
        typed = plain(body.replace('<marker>', '').replace('</marker>', ''))
        if (kind == 'incorrect' and correction is None) or correction == '':
            unpaired.append(typed)
            continue
        if len(typed.split()) < 3:
            continue
        if correction is None:
            slips.extend((each, [typed]) for each in unpaired if len(each.split()) >= 3 and alike(each, typed))
            unpaired = []
            clean.append(typed)
            continue
        if not parts:
            continue
        before, _, after = parts.groups()
        intended = [plain(before + html.unescape(each) + after) for each in correction.split('|')]
        if '’' not in typed:  # the apostrophe the sentence is typed with
            intended = [each.replace('’', "'") for each in intended]
        if typed in intended:
            continue
        slips.append((typed, intended))
        clean.append(intended[0])
    first = {}  # a slip two rules share counts once
    for typed, intended in slips:
        first.setdefault(typed, intended)
    return list(first.items()), list(dict.fromkeys(clean))


for path in sorted(glob.glob(os.path.join(here, '*.examples'))):
    with open(path, encoding='utf-8') as f:  # one header line for each excerpt
        source = '; '.join(line.lstrip('# ').strip() for line in f if line.startswith('#'))
    slips, clean = sentences(path)
    with open(path[:-len('.examples')] + '.tsv', 'w', encoding='utf-8') as out:
        out.write('# typed<TAB>intended<TAB>another intended...: %d slips and %d sentences written right (typed '
                  'and intended the same), from the rule examples of %s; made by make-sets.py\n'
                  % (len(slips), len(clean), source))
        for typed, intended in slips:
            out.write('\t'.join([typed] + intended) + '\n')
        for sentence in clean:
            out.write(sentence + '\t' + sentence + '\n')
