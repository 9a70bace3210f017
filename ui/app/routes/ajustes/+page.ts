import { idiomaActual, loadAjustesTable } from '$base/texts';
import type { PageLoad } from './$types';

// Ajustes' own texts come with its first opening, once the root layout has
// put the stored language in force.
export const load: PageLoad = async ({ parent }) => {
  await parent();
  await loadAjustesTable(idiomaActual());
};
