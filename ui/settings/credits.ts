// The credits dialog's content, supplied by the product owner; a part left
// empty is left out of the dialog.
export const CREDITS: { desarrollador: string; dedicatoria: string; testers: readonly string[] } = {
  desarrollador: 'kestu',
  dedicatoria: '',
  testers: [],
};
