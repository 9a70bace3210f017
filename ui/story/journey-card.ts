// The journey card's rules: where the user stands on the journey, what the
// next node waits for, and whether the card glows for nodes walked since it
// was last shown. Every text is a lookup set as text by the card.

import type { AnclaPendiente, ViajeNodo, ViajeResultado } from './journey';
import { temaText, temaTextFmt } from './texts';

export interface JourneyCard {
  actual: ViajeNodo | null; // the last walked node
  sig: ViajeNodo | null; // the next node
  pasos: number; // steps toward the next node
  recorridos: number;
  pendiente: AnclaPendiente | null;
}

// The default walk as the card shows it; null for no card.
export function journeyCard(walk: ViajeResultado | null): JourneyCard | null {
  if (!walk) return null;
  const walked = walk.visibles.filter((n) => n.ensamblado);
  const actual = walked[walked.length - 1] ?? null;
  const sig = walk.siguiente;
  if (!actual && !sig) return null;
  return { actual, sig, pasos: walk.pasosEnNodo, recorridos: walk.recorridos, pendiente: walk.anclaPendiente };
}

// Missing objects as one text: each one's icon (a dot without one), a blank
// and its name, joined by " · ".
export function missingList(objetos: readonly { icono?: unknown; nombre: string }[]): string {
  return objetos.map((o) => `${typeof o.icono === 'string' && o.icono !== '' ? o.icono : '•'} ${o.nombre}`).join(' · ');
}

// The line about the next node: its name stays hidden; then what it waits
// for, or the steps toward it. None while the next node asks for a path.
export function nextLine(card: JourneyCard): string | null {
  const sig = card.sig;
  if (!sig || sig.opciones.length > 0) return null;
  const parts = [temaTextFmt('vm_siguiente', { nombre: temaText('vm_nodo_oculto') })];
  if (sig.faltan.length > 0) {
    parts.push(temaTextFmt('vm_te_falta', { lista: missingList(sig.faltan) }));
    if (typeof sig.costoRelleno === 'number') {
      parts.push(temaTextFmt('vm_pasos_espera', { n: card.pasos, m: sig.costoRelleno }));
    }
  } else {
    parts.push(temaTextFmt('vm_pasos', { n: card.pasos, m: sig.costo }));
  }
  return parts.join(' ');
}

// The anchor skipped for missing objects, while the walk goes on without it.
export function pendingLine(card: JourneyCard): string | null {
  const p = card.pendiente;
  return p ? temaTextFmt('vm_ancla_pendiente', { nombre: p.nombre, lista: missingList(p.faltan) }) : null;
}

// --- The numbers at the right ---

export interface CountsColumn {
  logros: number | null; // achievements held, when any
  racha: number | null; // the streak, when above 1
  hoy: { tareas: number; misiones: number } | null; // finished today, when any
}

export function countsColumn(
  state: { logros: readonly unknown[]; streak: number } | null,
  hoy: { tareas: number; misiones: number },
): CountsColumn {
  const logros = state?.logros.length ?? 0;
  const racha = state?.streak ?? 0;
  return {
    logros: logros > 0 ? logros : null,
    racha: racha > 1 ? racha : null,
    hoy: hoy.tareas > 0 || hoy.misiones > 0 ? hoy : null,
  };
}

// --- The glow for nodes walked since the card was last shown ---

export const SEEN_KEY = 'nuvel_viaje_visto';
export const GLOW_MS = 1800;

export type SeenStore = Pick<Storage, 'getItem' | 'setItem'>;

// The number stored, or null: never stored, not a number, or not readable.
export function readSeen(store: SeenStore | null): number | null {
  try {
    const text = store?.getItem(SEEN_KEY) ?? null;
    return text !== null && /^\d+$/.test(text) ? Number(text) : null;
  } catch {
    return null;
  }
}

// The card has just learnt how many nodes are walked: it glows when more are
// than it last saw, and it remembers the number whenever it changed. A store
// that refuses the write is left as it is.
export function noteWalked(store: SeenStore | null, walked: number): boolean {
  const seen = readSeen(store);
  if (seen !== walked) {
    try {
      store?.setItem(SEEN_KEY, String(walked));
    } catch {
      // The next showing compares with the older number.
    }
  }
  return seen !== null && walked > seen;
}
