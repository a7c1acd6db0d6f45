// The form rules of the zakat drawers, kept apart from the components so each can be checked alone.
import dayjs from "dayjs";
import { compactPhone } from "../../../ui/format";

/**
 * A mobile number as staff type or paste it: digits only, always starting "08", at most 13
 * characters. An international "62…" number is the same number with its leading 0 spelled "62".
 * The start of a number that does not tell yet ("0", "6", "62", "+62") is kept as typed.
 */
export function phoneRule(value: string): string {
  const compact = value.replace(/[^\d+]/g, "");
  if (/^(?:0|\+|\+?6|\+?62)$/.test(compact)) return compact;
  let digits = compactPhone(value.replace(/\D/g, ""));
  if (!digits.startsWith("08")) digits = digits.startsWith("8") ? `0${digits}` : `08${digits}`;
  return digits.slice(0, 13);
}

/** What the field shows before anyone typed: the start every number shares. */
export const PHONE_PREFILL = "08";

/**
 * The phone field after an edit. While it still holds its untouched prefill, what is typed or
 * pasted after the prefill is the number, whole ("0813…", "62813…", "+62813…") or without its
 * leading 0 ("813…"), so the prefill is never doubled.
 */
export function phoneEdit(raw: string, prefillUntouched: boolean): string {
  if (prefillUntouched && raw.startsWith(PHONE_PREFILL) && raw.length > PHONE_PREFILL.length) {
    return phoneRule(raw.slice(PHONE_PREFILL.length));
  }
  return phoneRule(raw);
}

/** Whether an edit emptied the field, so that it shows the untouched prefill again. */
export function phoneCleared(raw: string): boolean {
  return raw.replace(/\D/g, "") === "";
}

export const PHONE_MIN_LENGTH = 10;

/** Digits only, at most three: dependants, RT and RW. */
export function threeDigits(value: string): string {
  return value.replace(/\D/g, "").slice(0, 3);
}

/** A typed number; an empty (or unreadable) field counts as 0. */
export function numberOf(value: string | number): number {
  if (typeof value === "number") return Number.isFinite(value) ? value : 0;
  if (value.trim() === "") return 0;
  const n = Number(value);
  return Number.isFinite(n) ? n : 0;
}

/** Truthy server flags: true, or any number other than 0. */
export function isActiveFlag(value: unknown): boolean {
  return value === true || (typeof value === "number" && value !== 0);
}

/** The "RT 007 / RW 000" line, or null when neither is set. */
export function rtRwLine(rt: string | null | undefined, rw: string | null | undefined): string | null {
  if (!rt && !rw) return null;
  const pad = (v: string | null | undefined) => (v ?? "").padStart(3, "0");
  return `RT ${pad(rt)} / RW ${pad(rw)}`;
}

/** Today in the user's own time zone, as a date input holds it. */
export function localToday(now: Date = new Date()): string {
  return dayjs(now).format("YYYY-MM-DD");
}

/** An entry's date for the tables; a missing date is shown as such, not as today. */
export function entryDate(value: string | null | undefined): string {
  if (!value) return "-";
  const d = dayjs(value);
  return d.isValid() ? d.format("DD MMM YYYY") : value;
}

export function recipientLabel(name: string, ashnaf: string | null | undefined): string {
  return ashnaf ? `${name} (${ashnaf})` : name;
}

const grouping = new Intl.NumberFormat("id-ID");
export function groupDigits(n: number): string {
  return grouping.format(n);
}

// ---- Payloads -----------------------------------------------------------------------------

export interface MuzakkiForm {
  name: string;
  jenis_kelamin: string;
  jumlah_tanggungan: string | number;
  phone: string;
  alamat: string;
  rt: string;
  rw: string;
  is_active: boolean;
}

export const NEW_MUZAKKI: MuzakkiForm = {
  name: "",
  jenis_kelamin: "L",
  jumlah_tanggungan: "",
  phone: "08",
  alamat: "",
  rt: "",
  rw: "",
  is_active: true,
};

export function muzakkiPayload(f: MuzakkiForm) {
  return {
    name: f.name,
    jenis_kelamin: f.jenis_kelamin,
    jumlah_tanggungan: numberOf(f.jumlah_tanggungan),
    phone: f.phone,
    alamat: f.alamat,
    rt: f.rt,
    rw: f.rw,
    is_active: f.is_active,
  };
}

export interface MustahiqForm {
  name: string;
  ashnaf: string;
  description: string;
  address: string;
}

export const NEW_MUSTAHIQ: MustahiqForm = { name: "", ashnaf: "miskin", description: "", address: "" };

export function mustahiqPayload(f: MustahiqForm) {
  return { name: f.name, ashnaf: f.ashnaf, description: f.description, address: f.address };
}

export type ZakatType = "fitrah" | "maal";

export interface ReceiptForm {
  type: ZakatType;
  muzakki_contact_id: string;
  effective_date: string;
  payment_channel_id: string;
  jiwa: string;
  nominal_per_jiwa: string;
  amount: string;
  notes: string;
}

export const NEW_RECEIPT: ReceiptForm = {
  type: "fitrah",
  muzakki_contact_id: "",
  effective_date: "",
  payment_channel_id: "1",
  jiwa: "1",
  nominal_per_jiwa: "45000",
  amount: "",
  notes: "",
};

const hasText = (s: string) => s.trim() !== "";

export function receiptPayload(f: ReceiptForm): Record<string, unknown> {
  const payload: Record<string, unknown> = {
    type: f.type,
    contact_id: f.muzakki_contact_id,
    effective_date: f.effective_date,
    payment_channel_id: String(f.payment_channel_id),
  };
  if (hasText(f.notes)) payload.notes = f.notes;
  if (f.type === "fitrah") {
    payload.jiwa = numberOf(f.jiwa);
    payload.nominal_per_jiwa = numberOf(f.nominal_per_jiwa);
  } else {
    payload.amount = numberOf(f.amount);
  }
  return payload;
}

export function fitrahTotal(f: Pick<ReceiptForm, "jiwa" | "nominal_per_jiwa">): number {
  return numberOf(f.jiwa) * numberOf(f.nominal_per_jiwa);
}

export interface DistributionForm {
  mustahiq_profile_id: string;
  type: ZakatType;
  amount: string;
  effective_date: string;
  payment_channel_id: string;
  notes: string;
}

export const NEW_DISTRIBUTION: DistributionForm = {
  mustahiq_profile_id: "",
  type: "fitrah",
  amount: "",
  effective_date: "",
  payment_channel_id: "1",
  notes: "",
};

export function distributionPayload(f: DistributionForm): Record<string, unknown> {
  const payload: Record<string, unknown> = {
    mustahiq_profile_id: f.mustahiq_profile_id,
    type: f.type,
    amount: numberOf(f.amount),
    effective_date: f.effective_date,
    payment_channel_id: String(f.payment_channel_id),
  };
  if (hasText(f.notes)) payload.notes = f.notes;
  return payload;
}

export const PAYMENT_CHANNELS = [
  { value: "1", label: "Tunai" },
  { value: "2", label: "Transfer" },
  { value: "3", label: "QRIS" },
];

export const ashnafOptions = [
  { value: "fakir", label: "Fakir" },
  { value: "miskin", label: "Miskin" },
  { value: "amil", label: "Amil" },
  { value: "mualaf", label: "Mualaf" },
  { value: "riqab", label: "Riqab (Hamba Sahaya)" },
  { value: "gharim", label: "Gharimin (Berhutang)" },
  { value: "fisabilillah", label: "Fisabilillah" },
  { value: "ibnusabil", label: "Ibnu Sabil (Musafir)" },
];

// ---- Toggles --------------------------------------------------------------------------------

/** Payer and recipient sort: absent counts as "a-z"; a press writes the other one. */
export const sortShows = (sort: string) => (sort === "z-a" ? "Z-A" : "A-Z");
export const nextSort = (sort: string) => (sort === "z-a" ? "a-z" : "z-a");
/** Payer and recipient order: absent counts as "terbaru". */
export const orderShows = (order: string) => (order === "terlama" ? "Terlama" : "Terbaru");
export const nextOrder = (order: string) => (order === "terlama" ? "terbaru" : "terlama");
/** Receipt and distribution order by date: absent counts as "desc". */
export const dateOrderShows = (order: string) => (order === "asc" ? "Terlama" : "Terbaru");
export const nextDateOrder = (order: string) => (order === "asc" ? "desc" : "asc");
