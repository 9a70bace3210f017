// The rules that keep the interface's text tables consistent: every language
// holds the same keys in the same order, no value is empty, list values keep
// their lengths, translations keep exactly the placeholders of the English
// text, no translation is left as the English text unless that is the word
// in its language too, and the values that must name the product or an
// address still do. Plain JavaScript without imports, so that Node runs it as
// a script's module and the tests import it as it is.

export const LANGUAGES = ['en', 'es', 'pt', 'fr', 'de', 'ja', 'ko'];

// Each language's texts are two tables, read as one: the first (LANG.json)
// and Ajustes' own (ajustes/LANG.json), by the folder each lies in.
export const TABLE_PARTS = ['', 'ajustes/'];

// The keys whose values are lists, with the number of elements they hold.
export const LIST_LENGTHS = {
  cap_ph_bandeja: 4,
  cap_ph_evento: 2,
  cap_ph_inicio: 6,
  cap_ph_nombre_evento: 1,
  cap_ph_nota: 2,
  cap_ph_sesion: 1,
  disponible: 5,
  elige: 3,
};

// The names that callers fill in.
const PLACEHOLDERS = new Set([
  'fm',
  'arrancar',
  'sesion',
  'viaje',
  'n',
  'm',
  'total',
  'h',
  'nombre',
  'hora',
  't',
  'fecha',
  'cambios',
  'summary',
  'lista',
  'carpeta',
  'host',
  'ip',
  'puerto',
  'codigo',
  'short',
  'paso',
  'nivel',
  'misiones',
  'tareas',
]);

// Values that name the product in every language.
const NAMES_PRODUCT = [
  'webdav_desc',
  'webdav_app_password_nota',
  'webdav_borrar_confirm',
  'webdav_err_no_https',
  'webdav_err_redireccion',
  'webdav_err_respuesta_invalida',
  'bandeja_desc',
  'bandeja_titulo',
  'mdns_buscar_desc',
  'webdav_url_ph',
];

// Looked up by the screens but deliberately in no table, so that their English
// fallback shows in every language.
const NOT_IN_TABLES = ['mdns_sin_resultados'];

// Values that are notation rather than words (durations, a unit, a shout of a
// name, the hidden place's "???"): any language may write them as English does.
const NOTATION = ['left_h', 'left_h_media', 'left_min', 'min_fmt', 'min_label', 'toast_objeto_fmt', 'vm_nodo_oculto'];

// Every other value that a language keeps exactly as the English text, with
// the reason. A value that stops being the same must leave this list too.
/** @type {Record<string, Record<string, string[]>>} */
export const SAME_AS_ENGLISH = {
  es: {
    'the Spanish word is spelt the same': ['ajustes_tab_general', 'color_aria', 'no_btn'],
    'Saturday is S in Spanish too': ['dia_sab'],
  },
  pt: {
    'Brazilian Portuguese says "backup"': ['backup_titulo'],
    'Tuesday is T and Saturday S in Portuguese too': ['dia_mar', 'dia_sab'],
  },
  fr: {
    'the French word is spelt the same': [
      'vuro',
      'vuro_min',
      'cap_nota',
      'sync_u_nota',
      'sync_u_notas',
      'diario',
      'fecha_label',
      'session_pausa',
      'auto_posponer_opt_n',
    ],
    'a count of missions or notes reads the same in French': [
      'logro_misiones_10',
      'logro_misiones_25',
      'logro_misiones_100',
      'logro_notas_10',
      'logro_notas_50',
      'logro_notas_100',
      'logro_notas_500',
    ],
    'Saturday is S in French too': ['dia_sab'],
  },
  de: {
    'the German word is spelt the same': ['vuro', 'nombre_ph'],
    'Monday, Friday, Saturday and Sunday start with the same letters in German': [
      'dia_lun',
      'dia_vie',
      'dia_sab',
      'dia_dom',
    ],
  },
  ja: { 'the example address keeps the English path in Japanese': ['webdav_url_ph'] },
  ko: { 'the example address keeps the English path in Korean': ['webdav_url_ph'] },
};

// Placeholders that a translation leaves out on purpose: the sentence reads
// better without the word. German leaves out the session word because callers
// pass it in lower case and German writes nouns capitalised.
/** @type {Record<string, Record<string, string[]>>} */
export const LEFT_OUT_PLACEHOLDERS = {
  pt: { dejar_recordar_desc: ['fm'], session_bloqueo: ['fm'] },
  fr: { session_bloqueo: ['fm'] },
  de: { notif_tiempo_cumplido_cuerpo: ['sesion'] },
};

const KEY_FORM = /^[a-z0-9]+(_[a-z0-9]+)*$/;
const BRACED = /\{([^{}]*)\}/g;

/** @param {unknown} value */
function elements(value) {
  return Array.isArray(value) ? value : [value];
}

/** @param {unknown} value @returns {Set<string>} */
function placeholdersOf(value) {
  const names = new Set();
  for (const text of elements(value)) {
    if (typeof text !== 'string') continue;
    for (const match of text.matchAll(BRACED)) names.add(match[1]);
  }
  return names;
}

/** @param {unknown} a @param {unknown} b */
function sameValue(a, b) {
  return JSON.stringify(a) === JSON.stringify(b);
}

/**
 * A translation's placeholders against the English text's: none added, none
 * left out but those listed.
 * @param {string} lang
 * @param {string} key
 * @param {unknown} value
 * @param {unknown} english
 * @param {string[]} problems
 */
function checkPlaceholders(lang, key, value, english, problems) {
  const own = placeholdersOf(value);
  const allowed = placeholdersOf(english);
  for (const name of own) {
    if (!allowed.has(name)) problems.push(`${lang}.${key}: placeholder {${name}} is not in the English text`);
  }
  const leftOut = LEFT_OUT_PLACEHOLDERS[lang]?.[key] ?? [];
  for (const name of allowed) {
    if (!own.has(name) && !leftOut.includes(name))
      problems.push(`${lang}.${key}: placeholder {${name}} of the English text is missing`);
  }
  for (const name of leftOut) {
    if (own.has(name) || !allowed.has(name)) {
      problems.push(
        `${lang}.${key}: does not leave out {${name}} of the English text, so it must leave LEFT_OUT_PLACEHOLDERS`,
      );
    }
  }
}

/**
 * @param {string} lang
 * @param {Record<string, unknown>} table
 * @param {Record<string, unknown>} en
 * @param {string[]} problems
 */
function checkTranslated(lang, table, en, problems) {
  const listed = new Set(Object.values(SAME_AS_ENGLISH[lang] ?? {}).flat());
  for (const key of Object.keys(table)) {
    if (!Object.hasOwn(en, key) || !sameValue(table[key], en[key])) continue;
    if (!listed.has(key) && !NOTATION.includes(key)) {
      problems.push(
        `${lang}.${key}: left as the English text; translate it, or list it in SAME_AS_ENGLISH with the reason`,
      );
    }
  }
  for (const key of listed) {
    if (Object.hasOwn(table, key) && !sameValue(table[key], en[key])) {
      problems.push(`${lang}.${key}: differs from English, so it must leave SAME_AS_ENGLISH`);
    }
  }
}

/**
 * @param {string} lang
 * @param {string} key
 * @param {unknown} value
 * @param {string[]} problems
 */
function checkValue(lang, key, value, problems) {
  const where = `${lang}.${key}`;
  const expected = Object.hasOwn(LIST_LENGTHS, key)
    ? LIST_LENGTHS[/** @type {keyof typeof LIST_LENGTHS} */ (key)]
    : undefined;
  if (expected !== undefined) {
    if (!Array.isArray(value)) {
      problems.push(`${where}: must be a list of ${expected} texts`);
      return;
    }
    if (value.length !== expected) problems.push(`${where}: list of ${value.length} texts, must hold ${expected}`);
  } else if (typeof value !== 'string') {
    problems.push(`${where}: must be a text, found ${Array.isArray(value) ? 'a list' : JSON.stringify(value)}`);
    return;
  }
  for (const text of elements(value)) {
    if (typeof text !== 'string') problems.push(`${where}: list element ${JSON.stringify(text)} is not a text`);
    else if (text.trim() === '') problems.push(`${where}: empty text`);
    else if (/[{}]/.test(text.replace(BRACED, ''))) problems.push(`${where}: a brace outside a {placeholder}`);
  }
}

/**
 * Every problem of the tables, one line each; empty when they are sound.
 * @param {Record<string, Record<string, unknown>>} tables by language code
 * @returns {string[]}
 */
export function checkTables(tables) {
  /** @type {string[]} */
  const problems = [];
  for (const lang of LANGUAGES) {
    if (!Object.hasOwn(tables, lang)) problems.push(`${lang}: no table`);
  }
  const en = tables.en;
  if (!en) return problems;
  const keys = Object.keys(en);

  for (const key of keys) {
    if (!KEY_FORM.test(key)) problems.push(`en.${key}: a key is lower-case snake_case`);
    for (const name of placeholdersOf(en[key])) {
      if (!PLACEHOLDERS.has(name)) problems.push(`en.${key}: unknown placeholder {${name}}`);
    }
    if (key.endsWith('_singular') && !Object.hasOwn(en, key.slice(0, -'singular'.length) + 'plural')) {
      problems.push(`en.${key}: has no _plural partner`);
    }
    if (key.endsWith('_plural') && !Object.hasOwn(en, key.slice(0, -'plural'.length) + 'singular')) {
      problems.push(`en.${key}: has no _singular partner`);
    }
  }
  for (const key of Object.keys(LIST_LENGTHS)) {
    if (!Object.hasOwn(en, key)) problems.push(`en.${key}: missing list key`);
  }

  for (const lang of LANGUAGES) {
    const table = tables[lang];
    if (!table) continue;
    const own = Object.keys(table);
    const ownSet = new Set(own);
    const missing = keys.filter((key) => !ownSet.has(key));
    const extra = own.filter((key) => !Object.hasOwn(en, key));
    if (missing.length) problems.push(`${lang}.json: missing keys ${missing.join(', ')}`);
    if (extra.length) problems.push(`${lang}.json: keys not in English ${extra.join(', ')}`);
    if (!missing.length && !extra.length) {
      const at = own.findIndex((key, i) => key !== keys[i]);
      if (at >= 0) problems.push(`${lang}.json: key ${own[at]} out of order (English has ${keys[at]} there)`);
    }
    for (const key of own) {
      checkValue(lang, key, table[key], problems);
      if (lang !== 'en' && Object.hasOwn(en, key)) checkPlaceholders(lang, key, table[key], en[key], problems);
    }
    if (lang !== 'en') checkTranslated(lang, table, en, problems);
    for (const key of NAMES_PRODUCT) {
      const value = table[key];
      if (typeof value === 'string' && !value.includes('Nuvel')) problems.push(`${lang}.${key}: must name Nuvel`);
    }
    const url = table.webdav_url_ph;
    if (typeof url === 'string' && !(url.startsWith('https://') && url.endsWith('/Nuvel'))) {
      problems.push(`${lang}.webdav_url_ph: must be an https:// address ending in /Nuvel`);
    }
    for (const key of NOT_IN_TABLES) {
      if (Object.hasOwn(table, key)) problems.push(`${lang}.${key}: must stay out of the tables`);
    }
  }
  return problems;
}
