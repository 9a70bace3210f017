// A word of the tables set inside a sentence (the diary's "· focus" after a
// time): lower-cased as the language writes it there, except where the
// language capitalises its nouns, which keep the table's own case.

const NOUNS_CAPITALISED: ReadonlySet<string> = new Set(['de']);

export function wordInSentence(word: string, lang: string): string {
  if (NOUNS_CAPITALISED.has(lang)) return word;
  try {
    return word.toLocaleLowerCase(lang);
  } catch {
    // A language tag the runtime does not know.
    return word.toLowerCase();
  }
}
