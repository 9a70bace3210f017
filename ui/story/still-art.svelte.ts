// Pictures shown still while the ambient pause holds. The first time a
// picture is asked for under the pause its text is read (a data address in
// place, one of the interface's own files by a fetch) and its still copy is
// made once; until then, and for a picture that does not animate, the
// address stays as it is.

import { SvelteMap } from 'svelte/reactivity';
import { ambient } from '$base/ambient.svelte';
import { svgAddress } from './svg-address';

export type ReadText = (address: string) => Promise<string | null>;

// The page's own drawings are files named ".svg" (the desktop's answers carry
// no content type a script can read).
async function readOwnFile(address: string): Promise<string | null> {
  if (!address.split(/[?#]/, 1)[0].toLowerCase().endsWith('.svg')) return null;
  const answer = await fetch(address);
  return answer.ok ? answer.text() : null;
}

export class StillArt {
  // Address to its still copy; null when it has none.
  readonly #stills = new SvelteMap<string, string | null>();
  readonly #asked = new Set<string>();

  constructor(
    readonly paused: () => boolean,
    readonly readFile: ReadText = readOwnFile,
  ) {}

  // The address to show now.
  shown(address: string): string {
    if (!this.paused()) return address;
    const still = this.#stills.get(address);
    if (still === undefined) this.#ask(address);
    return still ?? address;
  }

  #ask(address: string): void {
    if (this.#asked.has(address)) return;
    this.#asked.add(address);
    // Made outside the reading that asked, which may not write state. The
    // still-maker's script comes with the first pause, which most starts
    // never reach.
    queueMicrotask(async () => {
      let still: string | null = null;
      try {
        const { stillSvg, svgOfDataAddress } = await import('./still-svg');
        const text = address.startsWith('/') ? await this.readFile(address) : svgOfDataAddress(address);
        still = text === null ? null : stillSvg(text);
      } catch {
        still = null;
      }
      this.#stills.set(address, still === null ? null : svgAddress(still));
    });
  }
}

export const stillArt = new StillArt(() => ambient.paused);
