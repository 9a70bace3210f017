// Awards and achievement unlocks are the gamification store's: it awards,
// checks the catalogue's rules and announces the result. Day planning asks for
// them through this seam so that it never imports the store; the store
// registers itself when it starts. Until it has, nothing is awarded.

export type AwardKind = 'mision' | 'task' | 'session' | 'note' | 'animo' | 'event';

export interface Rewards {
  award(kind: AwardKind, detail?: string): Promise<unknown>;
  unlock(logroId: string): Promise<unknown>;
  // The achievement rules for a kind of act, e.g. "session" with the minutes
  // of the current run of rounds.
  check?(kind: string, detail?: { minutes?: number }): Promise<unknown>;
}

let rewards: Rewards | null = null;

export function setRewards(next: Rewards | null): void {
  rewards = next;
}

export async function awardAndCheckLogros(kind: AwardKind, detail?: string): Promise<void> {
  await rewards?.award(kind, detail);
}

export async function unlockLogro(logroId: string): Promise<void> {
  await rewards?.unlock(logroId);
}

export async function checkLogroReglas(kind: string, detail?: { minutes?: number }): Promise<void> {
  await rewards?.check?.(kind, detail);
}
