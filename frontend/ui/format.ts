// Money in rupiah, the way every page shows it, and the one rule typed texts share.

const idrFormat = new Intl.NumberFormat("id-ID", {
  style: "currency",
  currency: "IDR",
  minimumFractionDigits: 0,
  maximumFractionDigits: 0,
});

/**
 * Whole rupiah with "." grouping and an ordinary space after "Rp", so the text compares and copies
 * like plain text. Anything that is not a number, and any negative amount, shows as "Rp 0".
 */
export function formatRupiah(amount: number | string | null | undefined): string {
  const value = Number(amount ?? NaN);
  if (Number.isNaN(value) || value < 0) return "Rp 0";
  return idrFormat.format(value).replace(/\u00a0/g, " ");
}

// A large figure's short form: cut down, never rounded up (999.999.999.999 is "999,99 M", not "1 T").
const compactFormat = new Intl.NumberFormat("id-ID", { notation: "compact", maximumFractionDigits: 2, roundingMode: "trunc" });

/**
 * A shown figure's short form, its grouped number in the locale's compact notation with the rest of
 * the text kept ("Rp 1.012.004.481.488" is "Rp 1,01 T"); null for a text without a grouped number of
 * a million or more.
 */
export function compactFigureText(text: string): string | null {
  const parts = /^(\D*)(\d{1,3}(?:\.\d{3})+)(.*)$/.exec(text);
  if (!parts) return null;
  const value = Number(parts[2].replace(/\./g, ""));
  if (value < 1_000_000) return null;
  return `${parts[1]}${compactFormat.format(value)}${parts[3]}`;
}

/** The locale's own currency form: negatives keep their sign, the no-break space stays. */
export function formatIDR(amount: number): string {
  return idrFormat.format(amount);
}

/** The whole number made of every digit in the text, in order; 0 when there is none. */
export function parseDigits(text: string): number {
  const digits = text.replace(/[^0-9]/g, "");
  return digits === "" ? 0 : Number(digits);
}

/** A typed text without the brackets and angle brackets no stored text keeps: < > ( ) [ ] { }. */
export function stripBrackets(text: string): string {
  return text.replace(/[<>()[\]{}]/g, "");
}

/**
 * A telephone number as people write it, without what only groups its digits (spaces, dashes,
 * dots, brackets), and an international "+62…" or "62…" number written with its leading 0.
 * Anything else stays, for the number's own check to refuse.
 */
export function compactPhone(text: string): string {
  const compact = text.replace(/[\s\-.()]/g, "");
  return /^\+?62\d/.test(compact) ? `0${compact.replace(/^\+?62/, "")}` : compact;
}
