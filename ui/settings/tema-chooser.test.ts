import { describe, expect, it, vi } from 'vitest';

// The page's story engine, each step a turn late like the native calls.
const story = vi.hoisted(() => ({ id: 'montana', visits: [] as string[] }));
vi.mock('$story', () => {
  const turn = () => new Promise((done) => setTimeout(done, 0));
  return {
    temaState: story,
    switchTema: async (id: string) => {
      await turn();
      story.id = id;
    },
    markTemaVisitado: async (id: string) => {
      await turn();
      story.visits.push(id);
    },
    importTemaPack: async () => {
      await turn();
      throw new Error('El archivo no es un JSON válido.');
    },
    removeTemaExterno: async () => {},
  };
});

import { TemaChooser } from './tema-chooser.svelte';

describe('the story list', () => {
  it('takes one choice at a time and is free again once it has finished, after a refused file too', async () => {
    const chooser = new TemaChooser();
    const first = chooser.choose('alba');
    expect(chooser.busy).toBe(true);
    await chooser.choose('bosque');
    await chooser.remove({ id: 'alba', nombre: 'Alba' } as never);
    await first;
    expect([chooser.busy, story.id, story.visits, chooser.message]).toEqual([false, 'alba', ['alba'], '']);

    await chooser.add(new Blob(['{']));
    expect([chooser.busy, chooser.failed, chooser.message]).toEqual([false, true, 'El archivo no es un JSON válido.']);
    await chooser.choose('bosque');
    expect([story.id, story.visits]).toEqual(['bosque', ['alba', 'bosque']]);
  });
});
