// The native side's fixed sentences (src/core/include/core/sentences.h), each
// with the text the interface shows for it in the user's language, known by
// the exact sentence: here those that any screen may show, and in Ajustes'
// own table those of backups and the keyring, which only Ajustes shows
// (settings/errors.ts). A test holds the two against the native side's list.
// Every other native text (a code, or what the database, the file system or
// the keyring library said) is worded elsewhere or shown as it came.

import { idiomaActual, tableEntry, type TextKey } from './texts';

export type NativeSentences = Readonly<Record<string, TextKey>>;

const NATIVE: NativeSentences = {
  'El texto está vacío': 'nativo_texto_vacio',
  'La nota está vacía': 'nativo_nota_vacia',
  'Esfuerzo inválido (baja | media | alta).': 'nativo_esfuerzo_invalido',
  'Tarea inválida (id fuera de rango).': 'nativo_tarea_invalida',
  'Minutos inválidos (de 0 a 9007199254740991).': 'nativo_minutos_invalidos',
  'El horario necesita un nombre': 'nativo_horario_sin_nombre',
  'Color inválido (#rrggbb).': 'nativo_color_invalido',
  'El evento necesita un nombre': 'nativo_evento_sin_nombre',
  'El evento necesita una hora': 'nativo_evento_sin_hora',
  'Hora inválida (HH:MM).': 'nativo_hora_invalida',
  'Días inválidos (diario | L-V | S-D | siete cifras 0/1).': 'nativo_dias_invalidos',
  'Fecha inválida (AAAA-MM-DD).': 'nativo_fecha_invalida',
  'Aviso inválido (hasta 9007199254740991 minutos).': 'nativo_aviso_invalido',
  'Repetición inválida (hasta 9007199254740991).': 'nativo_repeticion_invalida',
  'La próxima fecha del evento pasa del año 9999': 'nativo_fecha_pasa_9999',
};

// Each sentence the table knows with its key, for the test that holds the
// tables against the native list.
export const nativeSentenceKeys = (sentences: NativeSentences = NATIVE): ReadonlyArray<readonly [string, TextKey]> =>
  Object.entries(sentences);

// The key of a fixed sentence of the native side, for a screen that shows it
// at its field rather than in its error line.
export function nativeKey(text: string): TextKey | undefined {
  return Object.hasOwn(NATIVE, text) ? NATIVE[text] : undefined;
}

// A native text as the user reads it: a fixed sentence of the native side
// (of this table, or of `more`) in the user's language (English where that
// language's texts are not in memory), anything else unchanged.
export function nativeText(text: string, more?: NativeSentences): string {
  const key = more && Object.hasOwn(more, text) ? more[text] : Object.hasOwn(NATIVE, text) ? NATIVE[text] : undefined;
  if (key === undefined) return text;
  const shown = tableEntry(idiomaActual(), key) ?? tableEntry('en', key);
  return typeof shown === 'string' ? shown : text;
}
