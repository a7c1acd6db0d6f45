// Until the kit's server-time rule is merged: a server time without a zone designator is UTC.
export function serverTime(text: string): number {
  if (!text) return NaN;
  const iso = text.includes("T") ? text : text.replace(" ", "T");
  return Date.parse(/[zZ]|[+-]\d\d:?\d\d$/.test(iso) ? iso : `${iso}Z`);
}
