// The text lookup the planning rules take as an argument, so that they stay
// plain functions; screens hand in the story-aware dictionary lookup.

import { temaText, temaTextFmt, type FormatValues } from '$story/texts';

export type TextLookup = (key: string, fallback: string, values?: FormatValues) => string;

export const screenText: TextLookup = (key, fallback, values) =>
  values ? temaTextFmt(key, fallback, values) : temaText(key, fallback);
