// The navigation row in each screen's header draws the story's icons and
// words, which the base cannot know; the root frame hands the row to every
// screen below it, and the screen frame places it.

import { getContext, setContext, type Component } from 'svelte';

export interface NavRowProps {
  current: string;
  tasksClean?: boolean;
  routinesClean?: boolean;
}

const NAV_ROW = Symbol('nav-row');

export function provideNavRow(row: Component<NavRowProps>): void {
  setContext(NAV_ROW, row);
}

// Undefined outside the root frame: the header then has no navigation row.
export function navRow(): Component<NavRowProps> | undefined {
  return getContext<Component<NavRowProps> | undefined>(NAV_ROW);
}

// The screen's own item of the navigation row, where the focus starts on a
// screen; null when the header has no row.
export const ownNavItem = (root: ParentNode = document): HTMLElement | null =>
  root.querySelector<HTMLElement>('.head nav [aria-current="page"]');
