// The five screens, their paths and their places in the navigation row.

export type ScreenId = 'vuro' | 'tareas' | 'rutinas' | 'registro' | 'ajustes';
export type StoryIconKey = 'inicio' | 'tareas' | 'eventos' | 'cronica' | 'ajustes';

export interface NavItem {
  id: ScreenId;
  href: string;
  iconKey: StoryIconKey; // the story's own icon for the item, under `iconos`
}

export const NAV_ITEMS: readonly NavItem[] = [
  { id: 'vuro', href: '/', iconKey: 'inicio' },
  { id: 'tareas', href: '/bandeja', iconKey: 'tareas' },
  { id: 'rutinas', href: '/rutinas', iconKey: 'eventos' },
  { id: 'registro', href: '/registro', iconKey: 'cronica' },
  { id: 'ajustes', href: '/ajustes', iconKey: 'ajustes' },
];

// Which screen a path shows, by the router's own rule: exact and case-sensitive,
// one trailing slash allowed, "/" only as itself, the query left out. "/editor"
// and every other path show the error page (null).
export function screenForPath(pathname: string): ScreenId | null {
  if (pathname === '/') return 'vuro';
  const path = pathname.endsWith('/') ? pathname.slice(0, -1) : pathname;
  const item = NAV_ITEMS.find((n) => n.href !== '/' && n.href === path);
  return item ? item.id : null;
}
