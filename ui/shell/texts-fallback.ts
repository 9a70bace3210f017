// Stand-in for the text catalogue until it lands: the call-site English text.
export function temaText(key: string, fallback?: string): string {
  return fallback ?? key;
}
