import { readdirSync, existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { NAV_ITEMS, screenForPath } from './nav';

describe('screenForPath', () => {
  it.each([
    ['/', 'vuro'],
    ['/bandeja', 'tareas'],
    ['/bandeja/', 'tareas'],
    ['/rutinas', 'rutinas'],
    ['/registro', 'registro'],
    ['/ajustes/', 'ajustes'],
    ['/Bandeja', null],
    ['/bandeja//', null],
    ['//', null],
    ['/editor', null],
    ['/inicio', null],
    ['/bandeja/x', null],
  ])('%s shows %s', (path, screen) => {
    expect(screenForPath(path)).toBe(screen);
  });
});

describe('route folders', () => {
  it('hold exactly the five screens and the error-only editor path', () => {
    const routes = join(dirname(fileURLToPath(import.meta.url)), '..', 'app', 'routes');
    const folders = readdirSync(routes, { withFileTypes: true })
      .filter((entry) => entry.isDirectory())
      .map((entry) => '/' + entry.name)
      .sort();
    const screens = NAV_ITEMS.map((n) => n.href).filter((h) => h !== '/');
    expect(folders).toEqual([...screens, '/editor'].sort());
    for (const href of NAV_ITEMS.map((n) => n.href)) {
      expect(existsSync(join(routes, href, '+page.svelte'))).toBe(true);
    }
  });
});
