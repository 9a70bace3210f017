// Whether the ambient pause holds, for the parts of the page that no style
// rule reaches: the root layout sets it together with the root element's
// class `pausa-ambiente`.

export const ambient: { paused: boolean } = $state({ paused: false });
