// The settings store as the interface reaches it: every value is a text, and
// a key that was never written reads as null. Every read and write of a
// setting goes through here; `call` is the command call, which tests and
// the automatic sync hand in.

import { invoke, type Invoke } from './invoke';
import { refreshTicks } from './ui-state.svelte';

// At start several parts of the page ask for the same keys at once (Inicio
// and its reminders, the story engine and the frame): a read asked for
// while one of the same key is under way takes that one's answer. Not
// across a change: a write of the key through here, or a move of the
// refresh tick (stored data changed, a sync say), lets the next read ask
// again, so none answers what the change replaced.
interface Read {
  answer: Promise<string | null>;
  tick: number;
}

const underWay = new WeakMap<Invoke, Map<string, Read>>();

function readsOf(call: Invoke): Map<string, Read> {
  let reads = underWay.get(call);
  if (!reads) underWay.set(call, (reads = new Map()));
  return reads;
}

export function getSetting(key: string, call: Invoke = invoke): Promise<string | null> {
  const reads = readsOf(call);
  const shared = reads.get(key);
  if (shared && shared.tick === refreshTicks.tick) return shared.answer;
  const read: Read = { answer: call<string | null>('get_setting', { key }), tick: refreshTicks.tick };
  reads.set(key, read);
  const done = () => {
    if (reads.get(key) === read) reads.delete(key);
  };
  read.answer.then(done, done);
  return read.answer;
}

export function setSetting(key: string, value: string, call: Invoke = invoke): Promise<void> {
  readsOf(call).delete(key);
  return call<void>('set_setting', { key, value });
}
