// Which of a counted text's two forms a count takes in the interface
// language. The tables hold each counted text as a `_singular` and a
// `_plural` key; the language's own plural rule chooses between them, so that
// French and Portuguese say "0 séance" and "0 sessão", and Japanese and
// Korean, which do not inflect for number, always take the plural key.

import type { TextKey } from './catalogue';
import { idiomaActual } from './language.svelte';

// A counted text's key without its form.
export type CountedKey = TextKey extends infer K ? (K extends `${infer Base}_singular` ? Base : never) : never;

const rules = new Map<string, Intl.PluralRules>();

function ruleFor(lang: string): Intl.PluralRules {
  let rule = rules.get(lang);
  if (!rule) {
    try {
      rule = new Intl.PluralRules(lang);
    } catch {
      // A language tag the runtime does not know counts as English does.
      rule = new Intl.PluralRules('en');
    }
    rules.set(lang, rule);
  }
  return rule;
}

// Whether `n` takes the singular form in `lang` (the interface language by default).
export function takesSingular(n: number, lang: string = idiomaActual()): boolean {
  return ruleFor(lang).select(n) === 'one';
}

export function countKey<K extends CountedKey>(key: K, n: number, lang?: string): `${K}_singular` | `${K}_plural` {
  return takesSingular(n, lang) ? `${key}_singular` : `${key}_plural`;
}
