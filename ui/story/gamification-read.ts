// The reads of the global gamification state (`get_gamification`). At start
// the frame reads it, and a story that starts for the first time takes its
// baselines from it as well: they share one read. The state changes by the
// page's own awards (which read it again after them) and by a sync that
// merged other devices' work (which moves the refresh tick).

import { invoke } from '$base/invoke';
import { refreshTicks } from '$base/ui-state.svelte';
import type { GamificationState } from './records';

interface Read {
  answer: Promise<GamificationState>;
  tick: number;
  settled: boolean;
}

export class GamificationReads {
  private last: Read | null = null;

  private ask(): Read {
    const read: Read = {
      answer: invoke<GamificationState>('get_gamification'),
      tick: refreshTicks.tick,
      settled: false,
    };
    this.last = read;
    read.answer.then(
      () => (read.settled = true),
      () => {
        read.settled = true;
        // A failed read answers nobody later.
        if (this.last === read) this.last = null;
      },
    );
    return read;
  }

  // The state as it stands: a read asked for while another is under way
  // takes that one's answer.
  current(): Promise<GamificationState> {
    return (this.last && !this.last.settled ? this.last : this.ask()).answer;
  }

  // After the page changed the state (an award, an unlock): a read asked
  // now, never one asked before the change.
  afterChange(): Promise<GamificationState> {
    return this.ask().answer;
  }

  // The state as last read since the refresh tick last moved (under way or
  // answered), else a read.
  known(): Promise<GamificationState> {
    return (this.last && this.last.tick === refreshTicks.tick ? this.last : this.ask()).answer;
  }
}
