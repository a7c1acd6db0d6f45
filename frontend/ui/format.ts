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
