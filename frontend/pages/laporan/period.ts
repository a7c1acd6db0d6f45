// The month and year a report is for: the drop-downs' choices, what the address may set, and the
// names the page shows.

export interface Period {
  /** One or two digits, 1 to 12, as the address wrote it ("3" stays "3"); "01" to "12" otherwise. */
  month: string;
  /** Four digits. */
  year: string;
}

/** One or two digits naming a month 1 to 12. */
export function isMonthText(text: string | null | undefined): text is string {
  if (!text || !/^\d{1,2}$/.test(text)) return false;
  const n = Number(text);
  return n >= 1 && n <= 12;
}

/** Exactly four digits. */
export function isYearText(text: string | null | undefined): text is string {
  return !!text && /^\d{4}$/.test(text);
}

function twoDigits(n: number): string {
  return String(n).padStart(2, "0");
}

/**
 * The period a report page starts on: the address's month and year where they are sound, each
 * on its own and unchanged, else the month and year of `now` (taken when the page mounts).
 */
export function initialPeriod(params: URLSearchParams, now: Date): Period {
  const month = params.get("month");
  const year = params.get("year");
  return {
    month: isMonthText(month) ? month : twoDigits(now.getMonth() + 1),
    year: isYearText(year) ? year : String(now.getFullYear()),
  };
}

const monthFormat = new Intl.DateTimeFormat("id-ID", { month: "long", timeZone: "UTC" });

/** "Januari" .. "Desember"; "" for anything that is not a month. */
export function monthLabel(month: string): string {
  if (!isMonthText(month)) return "";
  // The 15th, so no time zone can move the date into a neighbouring month.
  return monthFormat.format(new Date(Date.UTC(2000, Number(month) - 1, 15)));
}

/** The drop-down's entry for a month however it is written ("3" is "03"); "" for no month. */
export function monthOptionValue(month: string): string {
  return isMonthText(month) ? twoDigits(Number(month)) : "";
}

export const monthOptions: { value: string; label: string }[] = Array.from({ length: 12 }, (_, i) => ({
  value: twoDigits(i + 1),
  label: monthLabel(twoDigits(i + 1)),
}));

/** The five years around the current one. */
export function yearOptions(now: Date): { value: string; label: string }[] {
  const current = now.getFullYear();
  return [-2, -1, 0, 1, 2].map((d) => ({ value: String(current + d), label: String(current + d) }));
}
