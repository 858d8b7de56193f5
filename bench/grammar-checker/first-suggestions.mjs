// Reads one text a line on standard input and writes each back with the
// first suggestion of every lint of the grammar checker's default rules
// applied, a tab, and the milliseconds the linting and fixing took.
import { createInterface } from 'node:readline';
import { LocalLinter } from 'harper.js';
import { binaryInlined } from 'harper.js/binaryInlined';

const linter = new LocalLinter({ binary: binaryInlined });
await linter.setup();

for await (const line of createInterface({ input: process.stdin })) {
  const started = performance.now();
  let text = line;
  // From the last lint to the first, so that earlier spans keep their place;
  // a lint overlapping one already applied is passed over.
  const lints = (await linter.lint(text)).sort((a, b) => b.span().start - a.span().start);
  let limit = Infinity;
  for (const lint of lints) {
    const span = lint.span();
    const suggestions = lint.suggestions();
    if (suggestions.length === 0 || span.end > limit) continue;
    text = await linter.applySuggestion(text, lint, suggestions[0]);
    limit = span.start;
  }
  process.stdout.write(`${text}\t${performance.now() - started}\n`);
}
