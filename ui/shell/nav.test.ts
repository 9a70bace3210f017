import { readdirSync, existsSync } from 'node:fs';
import { join } from 'node:path';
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
    ['/bandeja/x', null]
  ])('%s shows %s', (path, screen) => {
    expect(screenForPath(path)).toBe(screen);
  });
});

describe('route folders', () => {
  it('hold exactly the five screens and the error-only editor path', () => {
    const routes = join(__dirname, 'routes');
    const folders = readdirSync(routes, { withFileTypes: true })
      .filter((d) => d.isDirectory())
      .map((d) => '/' + d.name)
      .sort();
    const screens = NAV_ITEMS.map((n) => n.href).filter((h) => h !== '/');
    expect(folders).toEqual([...screens, '/editor'].sort());
    for (const href of NAV_ITEMS.map((n) => n.href)) {
      expect(existsSync(join(routes, href, '+page.svelte'))).toBe(true);
    }
  });
});
