// How the planning screens load and act. A screen's line holds the text of
// its last failure for one showing of the screen: a later success does not
// clear it, the next opening does. A read that is overtaken by a later one of
// the same thing does not land, so the last one asked for wins.

import { errorText } from '$base/invoke';

export class ReadOrder {
  private asked = 0;

  // Ask before a read; the answer holds while no later read was asked for.
  next(): () => boolean {
    const mine = ++this.asked;
    return () => mine === this.asked;
  }
}

export class ScreenLine {
  error = $state('');

  // `reload`: what the screen reads again after an action went through.
  constructor(private readonly reload: () => Promise<unknown>) {}

  fail = (e: unknown): void => {
    this.error = errorText(e);
  };

  // A refused step shows its text and skips the reload; a refused reload
  // shows its own. True when the step went through. `reload`: for a step
  // that read the screen's data again itself.
  async act(step: () => Promise<unknown>, reload: () => Promise<unknown> = this.reload): Promise<boolean> {
    try {
      await step();
    } catch (e) {
      this.fail(e);
      return false;
    }
    await reload().catch(this.fail);
    return true;
  }
}
