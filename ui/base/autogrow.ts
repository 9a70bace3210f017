// A one-line text that may run long, edited in a text area as tall as what
// it holds: Enter submits its form as a line field would, and a line break
// (typed with Shift or pasted) becomes a space, so the text stays one line.

export function oneLine(text: string): string {
  return text.replace(/\r\n|[\r\n]/g, ' ');
}

// `value` is the bound text, so a text set from the script refits too; the
// area's height counts its border, so give it `box-sizing: border-box`.
export function autogrow(area: HTMLTextAreaElement, value?: string) {
  const fit = () => {
    area.style.height = 'auto';
    area.style.height = `${area.scrollHeight + area.offsetHeight - area.clientHeight}px`;
  };
  const onInput = () => {
    const flat = oneLine(area.value);
    if (flat !== area.value) {
      const at = area.selectionStart;
      area.value = flat;
      area.setSelectionRange(at, at);
      area.dispatchEvent(new Event('input', { bubbles: true }));
      return;
    }
    fit();
  };
  const onKey = (event: KeyboardEvent) => {
    if (event.key !== 'Enter' || event.isComposing) return;
    event.preventDefault();
    area.form?.requestSubmit();
  };
  area.addEventListener('input', onInput);
  area.addEventListener('keydown', onKey);
  // A new width rewraps the text; its own height changes need nothing.
  let width = area.clientWidth;
  const resize = new ResizeObserver(() => {
    if (area.clientWidth === width) return;
    width = area.clientWidth;
    fit();
  });
  resize.observe(area);
  // The bound text reaches the area after the action starts.
  const first = requestAnimationFrame(fit);
  fit();
  return {
    update(next?: string) {
      if (next !== value) {
        value = next;
        fit();
      }
    },
    destroy() {
      cancelAnimationFrame(first);
      area.removeEventListener('input', onInput);
      area.removeEventListener('keydown', onKey);
      resize.disconnect();
    },
  };
}
