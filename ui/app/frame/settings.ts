// The frame's own preferences as read at mount.

// Animations run unless the user switched them off.
export function fondoAnimadoFrom(stored: string | null): boolean {
  return stored !== 'off';
}

// Each scheme's default accent, falling back to the single accent older
// versions stored for both; an empty text counts as absent.
export function acentoDefaults(
  claro: string | null,
  oscuro: string | null,
  legacy: string | null,
): { claro: string | null; oscuro: string | null } {
  const given = (v: string | null) => (v ? v : null);
  return { claro: given(claro) ?? given(legacy), oscuro: given(oscuro) ?? given(legacy) };
}
