// The settings store as the interface reaches it: every value is a text, and
// a key that was never written reads as null. Every read and write of a
// setting goes through here; `call` is the command call, which tests and
// the automatic sync hand in.

import { invoke, type Invoke } from './invoke';

export function getSetting(key: string, call: Invoke = invoke): Promise<string | null> {
  return call<string | null>('get_setting', { key });
}

export function setSetting(key: string, value: string, call: Invoke = invoke): Promise<void> {
  return call<void>('set_setting', { key, value });
}
