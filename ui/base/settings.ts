// The settings store as the interface reaches it: every value is a text, and
// a key that was never written reads as null.

import { invoke } from './invoke';

export function getSetting(key: string): Promise<string | null> {
  return invoke<string | null>('get_setting', { key });
}

export function setSetting(key: string, value: string): Promise<void> {
  return invoke<void>('set_setting', { key, value });
}
