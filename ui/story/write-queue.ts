// Read-modify-write updates of one settings key run one after another: each
// starts once the previous update of that key has finished, failed or not,
// so two quick updates never read the same old value and lose one.

export type WriteQueue = <T>(key: string, update: () => Promise<T>) => Promise<T>;

export function createWriteQueue(): WriteQueue {
  const tails = new Map<string, Promise<unknown>>();
  return <T>(key: string, update: () => Promise<T>): Promise<T> => {
    const previous = tails.get(key) ?? Promise.resolve();
    const run = previous.then(update);
    const tail = run.then(
      () => undefined,
      () => undefined,
    );
    tails.set(key, tail);
    void tail.then(() => {
      if (tails.get(key) === tail) tails.delete(key);
    });
    return run;
  };
}
