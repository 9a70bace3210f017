// How much of a long list a screen draws: a page at first, a page more each
// time the element after its last drawn row comes within GROW_MARGIN_PX of
// the window (a scroll, a jump to the end, the focus walking down by Tab).

import type { Attachment } from 'svelte/attachments';
import { GROW_MARGIN_PX, grownLimit, PAGE_ROWS } from './paging';

export class ListWindow {
  limit: number;

  // `first`: the rows drawn at first, when fewer than a page make a screenful.
  constructor(private readonly first: number = PAGE_ROWS) {
    this.limit = $state(first);
  }

  reset(): void {
    this.limit = this.first;
  }

  // Draws at least the first `rows` rows.
  reach(rows: number): void {
    if (rows > this.limit) this.limit = rows;
  }

  // For the element after the list; `total` is how many rows there are.
  // The observer speaks only when the element crosses the margin, so after
  // each growth, and whenever the list changes, it is asked afresh: a tall
  // window or a short page may leave the end in reach.
  end(total: () => number): Attachment<Element> {
    return (el) => {
      const watch = new IntersectionObserver(
        (seen) => {
          const n = total();
          if (seen.some((e) => e.isIntersecting) && this.limit < n) this.limit = grownLimit(this.limit, n);
        },
        { rootMargin: `0px 0px ${GROW_MARGIN_PX}px 0px` },
      );
      $effect(() => {
        void this.limit;
        void total();
        watch.unobserve(el);
        watch.observe(el);
      });
      return () => watch.disconnect();
    };
  }
}
