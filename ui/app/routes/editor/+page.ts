import { error } from '@sveltejs/kit';

// Kept out of reach: the path always shows the error page.
export const load = () => {
  error(404, 'Not found');
};
