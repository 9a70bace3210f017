// Today's finished tasks and missions, kept fresh for the frame: taken anew
// at every refresh tick and after every award, and when they move, the
// reminders and the desktop widget hear of it.

import { onDestroy, untrack } from 'svelte';
import { bumpNotifTick, refreshTicks } from '$base/ui-state.svelte';
import { cancelWidgetRefresh, refreshWidget } from '$base/widget';
import { gamificationState } from '$story';
import { doneToday, refreshDoneToday } from '$planning/reminders/state.svelte';

// From the frame's script, once.
export function followDayCounts(): void {
  $effect(() => {
    void refreshTicks.tick;
    untrack(() => void refreshDoneToday());
  });

  // An award came in (every finished task is awarded): the counts are taken anew.
  $effect(() => {
    if (gamificationState.flashSeq > 0) untrack(() => void refreshDoneToday());
  });

  let countsSeen = `${doneToday.tareas}/${doneToday.misiones}`;
  $effect(() => {
    const counts = `${doneToday.tareas}/${doneToday.misiones}`;
    if (counts === countsSeen) return;
    countsSeen = counts;
    untrack(bumpNotifTick);
  });

  // Reminder-related changes come in bursts; the widget hears of them once.
  // (Mobile builds re-plan their system notifications at the same moment.)
  $effect(() => {
    void refreshTicks.notifTick;
    refreshWidget();
  });
  onDestroy(cancelWidgetRefresh);
}
