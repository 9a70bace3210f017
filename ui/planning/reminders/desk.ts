// Raising the desktop reminders: the rules of rules.ts applied to what Inicio
// has loaded so far, each reminder at most once per key. An input that has
// not been loaded yet is null, and the rules that read it wait for it: a
// count of 0 before the first task load, or a default standing in for a
// setting the user changed, must not use up a reminder.

import type { MisionDia, Rutina } from '../records';
import {
  dailyReminderKey,
  missionNudgeKeys,
  routineBody,
  routineDueSoon,
  routineKey,
  type InsistLevel,
  type Today,
} from './rules';

export interface ReminderOutput {
  show(title: string, body: string): void;
  attention(): void;
}

export interface ReminderTexts {
  routineTitle(): string;
  dailyTitle(): string;
  pendingBody(count: number): string;
  insistTitle(): string;
}

export class ReminderDesk {
  constructor(
    private readonly shown: Set<string>,
    private readonly out: ReminderOutput,
    private readonly texts: ReminderTexts,
  ) {}

  routine(permitted: boolean, routines: readonly Rutina[] | null, dismissed: ReadonlySet<number>, day: Today): void {
    if (!permitted || routines === null) return;
    const due = routineDueSoon(routines, dismissed, day);
    if (!due || !this.firstTime(routineKey(due, day))) return;
    this.out.show(this.texts.routineTitle(), routineBody(due));
    this.out.attention();
  }

  daily(permitted: boolean, daily: string | null, pending: number | null, day: Today): void {
    if (!permitted || daily === null || pending === null) return;
    const key = dailyReminderKey(daily, day);
    if (!key || !this.firstTime(key)) return;
    // A day whose first look finds nothing waiting stays quiet.
    if (pending > 0) this.out.show(this.texts.dailyTitle(), this.texts.pendingBody(pending));
  }

  insist(
    permitted: boolean,
    mission: MisionDia | null | undefined,
    level: InsistLevel | null,
    hours: readonly number[] | null,
    day: Today,
  ): void {
    if (!permitted || !mission || level === null || hours === null) return;
    for (const key of missionNudgeKeys(mission, level, hours, day)) {
      if (this.firstTime(key)) this.out.show(this.texts.insistTitle(), mission.text);
    }
  }

  private firstTime(key: string): boolean {
    if (this.shown.has(key)) return false;
    this.shown.add(key);
    return true;
  }
}
