// The rules that keep the interface's text tables consistent: every language
// holds the same keys in the same order, no value is empty, list values keep
// their lengths, translations use only placeholders of the English text, and
// the values that must name the product or an address still do. Plain
// JavaScript without imports, so that Node runs it as a script's module and
// the tests import it as it is.

export const LANGUAGES = ['en', 'es', 'pt', 'fr', 'de', 'ja', 'ko'];

// The keys whose values are lists, with the number of elements they hold.
export const LIST_LENGTHS = {
  cap_ph_bandeja: 4,
  cap_ph_evento: 2,
  cap_ph_inicio: 6,
  cap_ph_nombre_evento: 1,
  cap_ph_nota: 2,
  cap_ph_sesion: 1,
  disponible: 5,
  elige: 3
};

// The names that callers fill in.
const PLACEHOLDERS = new Set([
  'fm', 'arrancar', 'sesion', 'viaje', 'n', 'm', 'total', 'h', 'nombre', 'hora', 't', 'fecha',
  'cambios', 'summary', 'lista', 'carpeta', 'host', 'ip', 'puerto', 'codigo', 'short', 'paso',
  'nivel', 'misiones', 'tareas'
]);

// Values that name the product in every language.
const NAMES_PRODUCT = [
  'webdav_desc', 'webdav_app_password_nota', 'webdav_borrar_confirm', 'webdav_err_no_https',
  'webdav_err_redireccion', 'webdav_err_respuesta_invalida', 'bandeja_desc', 'bandeja_titulo',
  'mdns_buscar_desc', 'webdav_url_ph'
];

// Looked up by the screens but deliberately in no table, so that their English
// fallback shows in every language.
const NOT_IN_TABLES = ['elegir_vuro_title', 'mdns_sin_resultados'];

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

/**
 * @param {string} lang
 * @param {string} key
 * @param {unknown} value
 * @param {string[]} problems
 */
function checkValue(lang, key, value, problems) {
  const where = `${lang}.${key}`;
  const expected = Object.hasOwn(LIST_LENGTHS, key) ? LIST_LENGTHS[/** @type {keyof typeof LIST_LENGTHS} */ (key)] : undefined;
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
      const value = table[key];
      checkValue(lang, key, value, problems);
      if (lang !== 'en' && Object.hasOwn(en, key)) {
        const allowed = placeholdersOf(en[key]);
        for (const name of placeholdersOf(value)) {
          if (!allowed.has(name)) problems.push(`${lang}.${key}: placeholder {${name}} is not in the English text`);
        }
      }
    }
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
