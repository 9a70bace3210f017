// The native side's fixed sentences (src/core/include/core/sentences.h), each
// with the text the interface shows for it in the user's language, known by
// the exact sentence: here those that any screen may show, and in Ajustes'
// own table those of backups and the keyring, which only Ajustes shows
// (settings/errors.ts). A test holds the two against the native side's list.
// A failure that carries a lower layer's detail comes as "<sentence>: <detail>"
// and shows as the sentence in the user's language with the detail after it;
// a detail that is again one of these sentences (why a picked file was not
// written) shows in the user's language too.
// Of what the lower layers say (the database, the file system, the keyring
// library), the system's words for a file-size limit are worded here, alone
// and as such a detail; every other native text (a code, or another lower
// layer's text) is worded elsewhere or shown as it came.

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
  // Installed stories, followed by the file system's detail.
  'No se pudo quitar la historia': 'nativo_historia_no_quitada',
};

// The system's words for a write that the file-size limit stopped (EFBIG),
// with their text standing alone (the database's failure, which kept nothing
// of the change) and after a sentence (the file writer's, and a read over its
// budget). The native side answers them untranslated, whatever the locale.
const FILE_TOO_LARGE = 'File too large';

// Each sentence the table knows with its key, for the test that holds the
// tables against the native list.
export const nativeSentenceKeys = (sentences: NativeSentences = NATIVE): ReadonlyArray<readonly [string, TextKey]> =>
  Object.entries(sentences);

// What the native side puts between one of its sentences and a lower layer's
// detail: "<sentence>: <detail>".
const DETAIL_SEPARATOR = ': ';

// The key of a fixed sentence of the native side (of this table, or of
// `more`); a screen that shows one at its field rather than in its error line
// knows it by this key.
export function nativeKey(sentence: string, more?: NativeSentences): TextKey | undefined {
  if (more && Object.hasOwn(more, sentence)) return more[sentence];
  return Object.hasOwn(NATIVE, sentence) ? NATIVE[sentence] : undefined;
}

// The longest known sentence that opens `text` and is followed by the
// separator, with the detail after it; null when none does.
function sentenceWithDetail(text: string, more?: NativeSentences): { key: TextKey; detail: string } | null {
  let found: { key: TextKey; detail: string; length: number } | null = null;
  for (const sentences of more ? [NATIVE, more] : [NATIVE]) {
    for (const [sentence, key] of Object.entries(sentences)) {
      if (found && sentence.length <= found.length) continue;
      if (!text.startsWith(sentence + DETAIL_SEPARATOR)) continue;
      found = { key, detail: text.slice(sentence.length + DETAIL_SEPARATOR.length), length: sentence.length };
    }
  }
  return found;
}

function shownText(key: TextKey): string | undefined {
  const shown = tableEntry(idiomaActual(), key) ?? tableEntry('en', key);
  return typeof shown === 'string' ? shown : undefined;
}

// A native text as the user reads it: a fixed sentence of the native side
// (of this table, or of `more`) in the user's language (English where that
// language's texts are not in memory), also where the native side put a lower
// layer's detail after it ("<sentence>: <detail>", the detail shown as it
// came, or as its own sentence); anything else unchanged.
export function nativeText(text: string, more?: NativeSentences): string {
  const key = nativeKey(text, more);
  if (key !== undefined) return shownText(key) ?? text;
  if (text === FILE_TOO_LARGE) return shownText('nativo_demasiado_grande') ?? text;
  const withDetail = sentenceWithDetail(text, more);
  if (withDetail === null) return text;
  const shown = shownText(withDetail.key);
  // A file-size limit reads as a detail, not as the sentence it is alone.
  const detail =
    withDetail.detail === FILE_TOO_LARGE
      ? (shownText('nativo_demasiado_grande_detalle') ?? withDetail.detail)
      : nativeText(withDetail.detail, more);
  // The sentence's own full stop would stand before the separator.
  return shown === undefined ? text : shown.replace(/[.。]$/u, '') + DETAIL_SEPARATOR + detail;
}
