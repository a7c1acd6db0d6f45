// The server's date-times. The server keeps every time in UTC and writes it as
// "YYYY-MM-DD HH:mm:ss", usually without a zone designator: such a text is read as UTC, never as the
// user's local time. A text with a designator ("Z", "+07:00") is read as it says. A missing or
// unreadable time is shown as "-".
import dayjs, { type Dayjs } from "dayjs";
import utc from "dayjs/plugin/utc";
import "./locale";

dayjs.extend(utc);

export const NO_TIME = "-";

const DATE_TIME = /^(\d{4}-\d{2}-\d{2})(?:[T ](\d{2}:\d{2}(?::\d{2}(?:\.\d{1,9})?)?))?\s*(Z|[+-]\d{2}(?::?\d{2})?)?$/i;

/** The moment a server time names, in the user's own zone; null when it is missing or unreadable. */
export function parseServerTime(value: unknown): Dayjs | null {
  if (typeof value !== "string") return null;
  const m = DATE_TIME.exec(value.trim());
  if (!m) return null;
  const [, date, time = "00:00:00", zone] = m;
  const normalised = `${date}T${time.length === 5 ? `${time}:00` : time}${zone ? zone.toUpperCase() : "Z"}`;
  const parsed = dayjs(normalised);
  if (!parsed.isValid()) return null;
  // Day.js rolls over a 31 February; a date the calendar does not have is unreadable.
  const [y, mo, d] = date.split("-").map(Number);
  const asWritten = zone ? parsed.utcOffset(offsetMinutes(zone)) : parsed.utc();
  if (asWritten.year() !== y || asWritten.month() + 1 !== mo || asWritten.date() !== d) return null;
  return parsed.local();
}

function offsetMinutes(zone: string): number {
  if (zone.toUpperCase() === "Z") return 0;
  const sign = zone.startsWith("-") ? -1 : 1;
  const digits = zone.slice(1).replace(":", "");
  return sign * (Number(digits.slice(0, 2)) * 60 + Number(digits.slice(2, 4) || "0"));
}

/** A server time in the user's zone with a Day.js format ("DD MMM YYYY", "HH:mm"), or "-". */
export function formatServerTime(value: unknown, format: string): string {
  const moment = parseServerTime(value);
  return moment ? moment.format(format) : NO_TIME;
}

/** A server time in the user's zone through `Intl` options ("id-ID"), or "-". */
export function formatServerTimeIntl(value: unknown, options: Intl.DateTimeFormatOptions, locale = "id-ID"): string {
  const moment = parseServerTime(value);
  return moment ? new Intl.DateTimeFormat(locale, options).format(moment.toDate()) : NO_TIME;
}

/** A local moment as the server stores it: UTC, "YYYY-MM-DD HH:mm:ss". */
export function toServerTime(local: Dayjs | Date): string {
  return dayjs(local).utc().format("YYYY-MM-DD HH:mm:ss");
}

/**
 * The text of a "datetime-local" field ("YYYY-MM-DDTHH:mm", the user's zone) as a server time;
 * null for an empty or unreadable field.
 */
export function localInputToServerTime(input: string | null | undefined): string | null {
  if (!input) return null;
  const moment = dayjs(input);
  return moment.isValid() && /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}/.test(input) ? toServerTime(moment) : null;
}

/** A server time as a "datetime-local" field shows it ("YYYY-MM-DDTHH:mm"); "" when missing or unreadable. */
export function serverTimeToLocalInput(value: unknown): string {
  const moment = parseServerTime(value);
  return moment ? moment.format("YYYY-MM-DDTHH:mm") : "";
}
