import { describe, expect, it } from 'vitest';
import { eventAwardDetail } from './award';

describe('eventAwardDetail', () => {
  it.each([
    [12, 0, '2025-03-01', 'anual'],
    [6, 0, null, 'anual'],
    [5, 0, '2025-03-01', 'mes'],
    [1, 3, null, 'mes'],
    // A repeat every N days is weekly-like even with its next date set.
    [0, 3, '2025-03-01', 'semana'],
    [0, 0, '2025-03-01', 'puntual'],
    [0, 0, '', 'semana'],
    [0, 0, null, 'semana'],
  ] as const)('cada_meses %d, cada_dias %d, fecha %j → %s', (cada_meses, cada_dias, fecha, detail) => {
    expect(eventAwardDetail({ cada_meses, cada_dias, fecha })).toBe(detail);
  });
});
