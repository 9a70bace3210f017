import { render } from 'svelte/server';
import { afterEach, describe, expect, it } from 'vitest';
import { idiomaPref } from '$base/texts';
import { temaState } from '$story';
import { compiledPack } from '$story/testing';
import NavIcons from './NavIcons.svelte';

function items(props: { current: string; tasksClean?: boolean; routinesClean?: boolean }) {
  const { body } = render(NavIcons, { props });
  return [...body.matchAll(/<a\b([^>]*)>([\s\S]*?)<\/a>/g)].map(([, attrs, inner]) => ({
    screen: /data-screen="([^"]*)"/.exec(attrs)?.[1],
    active: /class="[^"]*\bactive\b/.test(attrs),
    title: /title="([^"]*)"/.exec(attrs)?.[1],
    label: /aria-label="([^"]*)"/.exec(attrs)?.[1],
    badge: inner.includes('class="badge'),
    img: /<img[^>]*src="([^"]*)"/.exec(inner)?.[1] ?? null,
  }));
}

describe('NavIcons', () => {
  afterEach(() => {
    temaState.actual = null;
  });

  it('lists the five screens in order and marks only the current one', () => {
    const row = items({ current: 'rutinas' });
    expect(row.map((i) => i.screen)).toEqual(['vuro', 'tareas', 'rutinas', 'registro', 'ajustes']);
    expect(row.map((i) => i.active)).toEqual([false, false, true, false, false]);
    expect(items({ current: 'nada' }).some((i) => i.active)).toBe(false);
  });

  it('shows the done mark and the "al día" title, keeping the accessible label', () => {
    idiomaPref.pref = 'es';
    const row = items({ current: 'tareas', tasksClean: true, routinesClean: true });
    expect(row[1]).toMatchObject({ badge: true, title: 'Tareas al día', label: 'Tareas' });
    expect(row[2]).toMatchObject({ badge: true, title: 'Eventos al día', label: 'Eventos' });
    expect(row.filter((i) => i.badge)).toHaveLength(2);
    const plain = items({ current: 'tareas' });
    expect(plain[1]).toMatchObject({ badge: false, title: 'Tareas', label: 'Tareas' });
  });

  it('names every item in the interface language', () => {
    idiomaPref.pref = 'en';
    const row = items({ current: 'vuro', tasksClean: true });
    expect(row.map((i) => i.label)).toEqual(['Home', 'Tasks', 'Events', 'Log', 'Settings']);
    expect(row.map((i) => i.title)).toEqual(['Home', 'Tasks all done', 'Events', 'Log', 'Settings']);
    idiomaPref.pref = 'de';
    expect(items({ current: 'vuro' }).map((i) => i.title)).toEqual([
      'Start',
      'Aufgaben',
      'Termine',
      'Chronik',
      'Einstellungen',
    ]);
  });

  it("uses the story's own icon where it names one and the built-in icon elsewhere", () => {
    temaState.actual = compiledPack({
      iconos: { cronica: 'libro.png', tareas: 'falta.png' },
      assets: { 'libro.png': 'data:image/png;base64,AAAA' },
    });
    const row = items({ current: 'vuro' });
    expect(row.map((i) => i.img)).toEqual([null, null, null, 'data:image/png;base64,AAAA', null]);
  });
});
