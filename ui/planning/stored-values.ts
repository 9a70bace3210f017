// Stored values that the screens show in the user's language.

import { ownEntry } from '$base/own';
import type { TextKey } from '$base/texts';
import { temaText } from '$story/texts';

// Values that are kept in Spanish whatever the language, shown through
// their text keys; a value missing from its table shows as stored.
const STORED_VALUE_KEYS = {
  energia: { baja: 'energia_baja', media: 'energia_media', alta: 'energia_alta' },
  insistencia: { suave: 'insist_suave', media: 'insist_media', firme: 'insist_firme' },
  intencion: {
    ahora: 'int_ahora',
    'después de comer': 'int_despues_comer',
    'esta tarde': 'int_esta_tarde',
    mañana: 'int_manana',
  },
} as const satisfies Record<string, Record<string, TextKey>>;

export type StoredValueKind = keyof typeof STORED_VALUE_KEYS;

export function storedValueText(kind: StoredValueKind, stored: string): string {
  const key = ownEntry<TextKey>(STORED_VALUE_KEYS[kind], stored);
  return key === undefined ? stored : temaText(key);
}
