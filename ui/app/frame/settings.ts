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

export interface AccentHolder {
  acentoDefaultClaro: string | null;
  acentoDefaultOscuro: string | null;
}

// Reads the stored accents into `held`; a scheme whose accent the user picked
// while the read was on its way keeps the pick, which is newer than the answer.
export async function readAccents(held: AccentHolder, read: (key: string) => Promise<string | null>): Promise<void> {
  const claroBefore = held.acentoDefaultClaro;
  const oscuroBefore = held.acentoDefaultOscuro;
  const [claro, oscuro, legacy] = await Promise.all([
    read('acento_default_claro'),
    read('acento_default_oscuro'),
    read('acento_default'),
  ]);
  const accents = acentoDefaults(claro, oscuro, legacy);
  if (held.acentoDefaultClaro === claroBefore) held.acentoDefaultClaro = accents.claro;
  if (held.acentoDefaultOscuro === oscuroBefore) held.acentoDefaultOscuro = accents.oscuro;
}
