import type { HandleClientError } from '@sveltejs/kit';

// Before the first screen renders, the page follows the system's scheme; the
// story engine takes over once it applies a story. Here and not inline in the
// page, whose security policy runs no inline script but SvelteKit's own start.
try {
  if (window.matchMedia('(prefers-color-scheme: dark)').matches) document.documentElement.classList.add('oscuro');
} catch {
  // No media queries: the light scheme until a story says otherwise.
}

// Failures go to the web view's console; the error page shows "Internal Error".
export const handleError: HandleClientError = ({ error }) => {
  console.error(error);
};
