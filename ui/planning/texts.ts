// The text lookup the planning rules take as an argument, so that they stay
// plain functions; screens hand in the story-aware dictionary lookup.

import type { TextKey } from '$base/texts';
import { temaText, temaTextFmt, type FormatValues } from '$story/texts';

export type TextLookup = (key: TextKey, values?: FormatValues) => string;

export const screenText: TextLookup = (key, values) => (values ? temaTextFmt(key, values) : temaText(key));
