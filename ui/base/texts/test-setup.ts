// Run before every test file (vite.config.js).
import { loadEveryTable } from './testing';

await loadEveryTable();
