// Every shipped table at once, for the tests and checks that read them side
// by side (the page loads them one language at a time, Ajustes' own apart),
// and the loading of all of them into the page's tables before the tests run
// (vite.config.js), so a test that sets `idiomaPref.pref` reads that language
// at once.

import deAjustes from './ajustes/de.json';
import enAjustes from './ajustes/en.json';
import esAjustes from './ajustes/es.json';
import frAjustes from './ajustes/fr.json';
import jaAjustes from './ajustes/ja.json';
import koAjustes from './ajustes/ko.json';
import ptAjustes from './ajustes/pt.json';
import { LANGUAGES, loadAjustesTable, type LanguageCode, type TextTable } from './catalogue';
import de from './de.json';
import en from './en.json';
import es from './es.json';
import fr from './fr.json';
import ja from './ja.json';
import ko from './ko.json';
import pt from './pt.json';

// Each language's texts whole: its first table and Ajustes' own.
export const uiTexts: Readonly<Record<LanguageCode, TextTable>> = {
  en: { ...en, ...enAjustes },
  es: { ...es, ...esAjustes },
  pt: { ...pt, ...ptAjustes },
  fr: { ...fr, ...frAjustes },
  de: { ...de, ...deAjustes },
  ja: { ...ja, ...jaAjustes },
  ko: { ...ko, ...koAjustes },
};

export const loadEveryTable = () => Promise.all(LANGUAGES.map(loadAjustesTable));
