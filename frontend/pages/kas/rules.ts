// What the cash-book page decides without React: the category lists, the sort toggle, the drawer's
// checks, the table's texts and how the commands' answers are read.
import { formatRupiah } from "../../ui/format";
import { EMPTY_META, type PageMeta } from "../../ui/list/pageMeta";

export interface Option {
  value: string;
  label: string;
}

export const kasIncomeCategories: Option[] = [
  { value: "zakat_fitrah", label: "Zakat Fitrah" },
  { value: "zakat_maal", label: "Zakat Maal" },
  { value: "infaq", label: "Infaq / Sedekah" },
  { value: "infaq_tromol", label: "Infaq Tromol" },
];

export const kasExpenseCategories: Option[] = [
  { value: "operasional", label: "Operasional" },
  { value: "gaji", label: "Gaji" },
  { value: "lainnya", label: "Lainnya" },
];

export const ALL_CATEGORIES_LABEL = "Semua Kategori";

export const kasFilterCategories: Option[] = [{ value: "", label: ALL_CATEGORIES_LABEL }, ...kasIncomeCategories, ...kasExpenseCategories];

export const kasPaymentMethods: Option[] = [
  { value: "tunai", label: "Tunai" },
  { value: "transfer", label: "Transfer Bank" },
  { value: "qris", label: "QRIS" },
];

export type KasType = "" | "in" | "out";

export const kasTypeTabs: { value: KasType; label: string }[] = [
  { value: "", label: "Semua" },
  { value: "in", label: "Masuk" },
  { value: "out", label: "Keluar" },
];

/** The categories the drawer offers for a kind of entry; none before a kind is chosen. */
export function formCategories(type: string): Option[] {
  if (type === "in") return kasIncomeCategories;
  if (type === "out") return kasExpenseCategories;
  return [];
}

/** The filter menu: "Semua Kategori" and the kind's categories, or every category. */
export function filterMenu(type: string): Option[] {
  if (type === "in" || type === "out") {
    return [kasFilterCategories[0], ...formCategories(type)];
  }
  return kasFilterCategories;
}

/** The drop-down's label; a value that is no known category still reads "Semua Kategori". */
export function filterLabel(category: string): string {
  return kasFilterCategories.find((c) => c.value === category)?.label ?? ALL_CATEGORIES_LABEL;
}

// ---- Sort -----------------------------------------------------------------------------------

export type SortOrder = "terbaru" | "terlama";

/** The order the button shows: newest first unless the address asks for the oldest. */
export function shownSort(sort: string | null | undefined): SortOrder {
  return !sort || sort === "terbaru" ? "terbaru" : "terlama";
}

/** The order a press of the button asks for. */
export function toggledSort(sort: string | null | undefined): SortOrder {
  return shownSort(sort) === "terbaru" ? "terlama" : "terbaru";
}

export function sortLabel(order: string): string {
  return order === "terbaru" ? "Terbaru" : "Terlama";
}

// ---- Drawer ---------------------------------------------------------------------------------

export const MAX_AMOUNT = 999_999_999;

export interface KasForm {
  type: KasType;
  category: string;
  amount: number;
  payment_method: string;
  notes: string;
}

export const NEW_KAS_ENTRY: KasForm = {
  type: "",
  category: "",
  amount: 0,
  payment_method: "tunai",
  notes: "",
};

/** Field errors keyed by the form field ("amount", "type", "category"). */
export type KasFormErrors = Record<string, string>;

/** The amount's own error as it changes: only an amount above the limit has one. */
export function amountError(amount: number): string | undefined {
  return amount > MAX_AMOUNT ? "Nominal maks Rp. 999.999.999" : undefined;
}

/** The first failing check of a submitted form, or null when it may be sent. */
export function checkKasForm(form: KasForm): KasFormErrors | null {
  if (!(form.amount > 0)) return { amount: "Nominal harus lebih dari 0" };
  if (!form.type) return { type: "Jenis transaksi harus dipilih" };
  if (!form.category) return { category: "Kategori harus dipilih" };
  return null;
}

/** What the server gets: exactly the five fields, the amount as a number. */
export function kasPayload(form: KasForm) {
  return {
    type: form.type,
    category: form.category,
    amount: Number(form.amount),
    payment_method: form.payment_method,
    notes: form.notes,
  };
}

// ---- Table ----------------------------------------------------------------------------------

export interface RefPair {
  id: string;
  name: string;
}

export interface KasTransaction {
  id: string;
  type: string | null;
  category: string | null;
  amount: number | null;
  payment_method: string | null;
  notes: string | null;
  donatur_id: string | null;
  donatur: RefPair | null;
  tromol_box_id: string | null;
  tromol_box: RefPair | null;
  created_by: string | null;
  user: RefPair | null;
  verified_at: string | null;
  verified_by: string | null;
  verifier: RefPair | null;
  status: string | null;
  effective_date: string | null;
  created_at: string | null;
  updated_at: string | null;
  deleted_at: string | null;
}

/** "zakat_fitrah" → "Zakat Fitrah"; nothing → "-". */
export function categoryText(category: string | null | undefined): string {
  if (!category) return "-";
  return category
    .replace(/_/g, " ")
    .split(" ")
    .map((w) => (w ? w[0].toUpperCase() + w.slice(1) : w))
    .join(" ");
}

/** "tunai" → "Tunai"; nothing → "-". */
export function methodText(method: string | null | undefined): string {
  if (!method) return "-";
  return method[0].toUpperCase() + method.slice(1);
}

export function isIncome(type: string | null | undefined): boolean {
  return type === "in";
}

/** "+ Rp 150.000" for income, "- Rp 50.000" otherwise. */
export function nominalText(type: string | null | undefined, amount: unknown): string {
  return `${isIncome(type) ? "+" : "-"} ${formatRupiah(amount as number)}`;
}

export function isVerified(entry: Pick<KasTransaction, "verified_at">): boolean {
  return entry.verified_at != null && entry.verified_at !== "";
}

// ---- Answers --------------------------------------------------------------------------------

export interface KasSummary {
  pemasukan_bulan_ini: unknown;
  pengeluaran_bulan_ini: unknown;
  saldo_akhir_bulan: unknown;
  saldo_total_kas: unknown;
}

export const ZERO_SUMMARY: KasSummary = {
  pemasukan_bulan_ini: 0,
  pengeluaran_bulan_ini: 0,
  saldo_akhir_bulan: 0,
  saldo_total_kas: 0,
};

type Reply = unknown;

function member(value: unknown, key: string): unknown {
  return value && typeof value === "object" ? (value as Record<string, unknown>)[key] : undefined;
}

/** The list's rows: data, else transactions.items, else none. */
export function rowsOf(reply: Reply): KasTransaction[] {
  const rows = member(reply, "data") ?? member(member(reply, "transactions"), "items");
  return Array.isArray(rows) ? (rows as KasTransaction[]) : [];
}

/** The list's page meta: meta, else transactions, else page 1 of 1 with nothing in it. */
export function metaOf(reply: Reply): PageMeta {
  const meta = (member(reply, "meta") ?? member(reply, "transactions")) as Partial<PageMeta> | undefined;
  if (!meta || typeof meta !== "object") return EMPTY_META;
  const n = (v: unknown, fallback: number) => (typeof v === "number" ? v : fallback);
  return {
    current_page: n(meta.current_page, 1),
    last_page: n(meta.last_page, 1),
    total: n(meta.total, 0),
  };
}

/** The month's figures: summary, else the answer itself, else zeros. */
export function summaryOf(reply: Reply): KasSummary {
  const summary = member(reply, "summary") ?? reply;
  return summary && typeof summary === "object" ? (summary as KasSummary) : ZERO_SUMMARY;
}

/** A figure for the cards: numbers as they are, numeric texts read, anything else 0. */
export function figure(value: unknown): number {
  const n = typeof value === "number" ? value : typeof value === "string" ? Number(value) : NaN;
  return Number.isFinite(n) ? n : 0;
}

/** The summary command's arguments: month 1 to 12 without a leading zero, the year as text. */
export function summaryArgs(month: number, year: number): { month: string; year: string } {
  return { month: String(month), year: String(year) };
}

/** The month's full Indonesian name, "Desember". */
export function monthLabel(month: number, year: number): string {
  return new Intl.DateTimeFormat("id-ID", { month: "long" }).format(new Date(year, month - 1, 1));
}
