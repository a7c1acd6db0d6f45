// Server times: a date-time without a zone designator is UTC. Until the kit carries this rule the
// records pages read it here.
const ZONE = /(?:[zZ]|[+-]\d{2}(?::?\d{2})?)$/;

export function parseServerTime(text: unknown): Date | null {
  if (typeof text !== "string") return null;
  const trimmed = text.trim();
  if (!/^\d{4}-\d{2}-\d{2}/.test(trimmed)) return null;
  let iso = trimmed.replace(" ", "T");
  if (!iso.includes("T")) iso += "T00:00:00";
  if (!ZONE.test(iso)) iso += "Z";
  const date = new Date(iso);
  return Number.isNaN(date.getTime()) ? null : date;
}
