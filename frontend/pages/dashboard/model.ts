// What the dashboard decides without React: the period tabs, how the server's reply becomes the
// page's figures, which cash entries count as income, and which agenda entry is next.
import dayjs, { type Dayjs } from "dayjs";
import { parseServerTime } from "../../ui/dates/serverTime";

export type DashboardRange = "this_week" | "this_month" | "this_year";

/** The roles that see the cash figures, the chart and the latest entries. */
export const TREASURY = ["super_admin", "bendahara"];
/** The staff roles that see what is coming up; a session with any other role text does not. */
export const AGENDA_ROLES = ["super_admin", "bendahara", "petugas_zakat", "sekretaris"];

export const DASHBOARD_RANGES: readonly { value: DashboardRange; label: string }[] = [
  { value: "this_week", label: "Minggu Ini" },
  { value: "this_month", label: "Bulan Ini" },
  { value: "this_year", label: "Tahun Ini" },
];

export const DEFAULT_RANGE: DashboardRange = "this_month";

export function rangeLabel(range: DashboardRange): string {
  return DASHBOARD_RANGES.find((r) => r.value === range)?.label ?? "";
}

export interface RecentTransaction {
  id?: string | number;
  category?: string | null;
  type?: string | null;
  amount?: number | string | null;
  transaction_date?: string | null;
}

export interface ChartRow {
  name: string;
  pemasukan: number;
  pengeluaran: number;
}

export interface ZakatStats {
  total_muzakki: number;
  total_mustahiq: number;
}

export interface InventarisStats {
  total_items: number;
  good_items: number;
  broken_items: number;
}

export interface DashboardData {
  totalSaldo: number;
  totalZakat: number;
  pemasukanBulanIni: number;
  pengeluaranBulanIni: number;
  recentTransactions: RecentTransaction[];
  chartData: ChartRow[];
  totalKasTransactions: number;
  zakatStats: ZakatStats | null;
  inventarisStats: InventarisStats | null;
}

export const DEFAULT_DASHBOARD: DashboardData = {
  totalSaldo: 0,
  totalZakat: 0,
  pemasukanBulanIni: 0,
  pengeluaranBulanIni: 0,
  recentTransactions: [],
  chartData: [],
  totalKasTransactions: 0,
  zakatStats: null,
  inventarisStats: null,
};

type Obj = Record<string, unknown>;

function isObject(value: unknown): value is Obj {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** A figure: a number, or a text that is one; anything else counts as 0. */
function figure(value: unknown): number {
  if (typeof value === "number") return Number.isFinite(value) ? value : 0;
  if (typeof value === "string" && value.trim() !== "") {
    const n = Number(value);
    return Number.isFinite(n) ? n : 0;
  }
  return 0;
}

/** Members used as lists: anything but an array reads as no rows, and so does a row that is no object. */
function rows(value: unknown): Obj[] {
  return Array.isArray(value) ? value.filter(isObject) : [];
}

function recentList(value: unknown): RecentTransaction[] {
  const list = isObject(value) ? value.items : value;
  return rows(list) as RecentTransaction[];
}

function chartRows(value: unknown): ChartRow[] {
  return rows(value).map((r) => ({
    name: typeof r.name === "string" ? r.name : String(r.name ?? ""),
    pemasukan: figure(r.pemasukan),
    pengeluaran: figure(r.pengeluaran),
  }));
}

function zakatStats(value: unknown): ZakatStats | null {
  if (!isObject(value)) return null;
  return { total_muzakki: figure(value.total_muzakki), total_mustahiq: figure(value.total_mustahiq) };
}

function inventarisStats(value: unknown): InventarisStats | null {
  if (!isObject(value)) return null;
  return {
    total_items: figure(value.total_items),
    good_items: figure(value.good_items),
    broken_items: figure(value.broken_items),
  };
}

/** The page's view of the server's reply; a reply without a data object gives the defaults. */
export function readDashboard(reply: unknown): DashboardData {
  if (!isObject(reply) || !isObject(reply.data)) return DEFAULT_DASHBOARD;
  const d = reply.data;
  const stats = isObject(d.stats) ? d.stats : {};
  return {
    totalSaldo: figure(d.total_saldo),
    totalZakat: figure(d.total_zakat),
    pemasukanBulanIni: figure(d.pemasukan_bulan_ini),
    pengeluaranBulanIni: figure(d.pengeluaran_bulan_ini),
    recentTransactions: recentList(d.recent_transactions),
    chartData: chartRows(d.chart_data),
    totalKasTransactions: figure(stats.kas_count),
    zakatStats: zakatStats(stats.zakat),
    inventarisStats: inventarisStats(stats.inventaris),
  };
}

/** The cash book writes its own income entries as "in"; older replies say "pemasukan". */
export function isIncome(type: unknown): boolean {
  return type === "in" || type === "pemasukan";
}

/** "super_admin" → "Super Admin": the first underscore becomes a space, every word capitalised. */
export function roleLabel(role: string): string {
  return role
    .replace("_", " ")
    .split(" ")
    .map((w) => (w ? w[0].toUpperCase() + w.slice(1) : w))
    .join(" ");
}

/** "_" → " ", upper case: how a category shows in the recent list. */
export function categoryLabel(category: unknown): string {
  return typeof category === "string" && category ? category.replaceAll("_", " ").toUpperCase() : "-";
}

/** The report banner's period: the year alone for "this_year", else the month and year. */
export function bannerPeriod(range: DashboardRange, now: Date): string {
  return dayjs(now).format(range === "this_year" ? "YYYY" : "MMMM YYYY");
}

/** A transaction date as "DD MMM YYYY"; a plain date stays that calendar day, anything unreadable "-". */
export function transactionDate(text: unknown): string {
  if (typeof text !== "string") return "-";
  const day = /^\d{4}-\d{2}-\d{2}$/.test(text.trim()) ? dayjs(text.trim()) : null;
  if (day?.isValid()) return day.format("DD MMM YYYY");
  const when = parseServerTime(text);
  return when ? when.format("DD MMM YYYY") : "-";
}

export interface AgendaEntry {
  id?: string;
  title?: string | null;
  description?: string | null;
  start_time?: string | null;
  location?: string | null;
}

/** The agenda list's answer, or the list itself; anything else has no entries. */
export function agendaEntries(answer: unknown): AgendaEntry[] {
  const list = isObject(answer) ? answer.items : answer;
  return rows(list) as AgendaEntry[];
}

/**
 * The next entry of the coming days: starting after today's midnight and before the end of the
 * third day after today, in the user's local time; the earliest of them.
 */
export function nextAgenda(entries: readonly AgendaEntry[], now: Date): { entry: AgendaEntry; start: Dayjs } | null {
  const from = dayjs(now).startOf("day");
  const to = from.add(3, "day").endOf("day");
  let best: { entry: AgendaEntry; start: Dayjs } | null = null;
  for (const entry of entries) {
    const start = parseServerTime(entry.start_time);
    if (!start) continue;
    const t = start.valueOf();
    if (t <= from.valueOf() || t >= to.valueOf()) continue;
    if (!best || t < best.start.valueOf()) best = { entry, start };
  }
  return best;
}
