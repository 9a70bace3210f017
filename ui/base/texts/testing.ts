// Every shipped table at once, for the tests and checks that read them side
// by side (the page loads them one language at a time), and the loading of all
// of them into the page's tables before the tests run (vite.config.js), so a
// test that sets `idiomaPref.pref` reads that language at once.

import { LANGUAGES, loadTable, type LanguageCode, type TextTable } from './catalogue';
import de from './de.json';
import en from './en.json';
import es from './es.json';
import fr from './fr.json';
import ja from './ja.json';
import ko from './ko.json';
import pt from './pt.json';

export const uiTexts: Readonly<Record<LanguageCode, TextTable>> = { en, es, pt, fr, de, ja, ko };

export const loadEveryTable = () => Promise.all(LANGUAGES.map(loadTable));
