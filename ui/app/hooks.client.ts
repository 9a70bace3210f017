import type { HandleClientError } from '@sveltejs/kit';

// Failures go to the web view's console; the error page shows "Internal Error".
export const handleError: HandleClientError = ({ error }) => {
  console.error(error);
};
