// The report payload (the data member of GET "/laporan") as the page reads it: every member that
// is missing or of another kind falls back to its default, so a strange reply shows zeros and
// empty lists rather than breaking the page.

export interface ReportSummary {
  pemasukan_bulan_ini: unknown;
  pengeluaran_bulan_ini: unknown;
  saldo_akhir_bulan: unknown;
  saldo_total_kas: unknown;
}

export interface BreakdownItem {
  category: string;
  total: unknown;
}

export interface ReportData {
  summary: ReportSummary;
  breakdown: { pemasukan: BreakdownItem[]; pengeluaran: BreakdownItem[] };
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

const zeroSummary: ReportSummary = {
  pemasukan_bulan_ini: 0,
  pengeluaran_bulan_ini: 0,
  saldo_akhir_bulan: 0,
  saldo_total_kas: 0,
};

function items(list: unknown): BreakdownItem[] {
  if (!Array.isArray(list)) return [];
  return list.filter(isObject).map((item) => ({
    category: typeof item.category === "string" ? item.category : "",
    total: item.total,
  }));
}

export function readReport(data: unknown): ReportData {
  const payload = isObject(data) ? data : {};
  const summary = isObject(payload.summary) ? payload.summary : {};
  const breakdown = isObject(payload.breakdown) ? payload.breakdown : {};
  return {
    summary: {
      pemasukan_bulan_ini: summary.pemasukan_bulan_ini ?? zeroSummary.pemasukan_bulan_ini,
      pengeluaran_bulan_ini: summary.pengeluaran_bulan_ini ?? zeroSummary.pengeluaran_bulan_ini,
      saldo_akhir_bulan: summary.saldo_akhir_bulan ?? zeroSummary.saldo_akhir_bulan,
      saldo_total_kas: summary.saldo_total_kas ?? zeroSummary.saldo_total_kas,
    },
    breakdown: { pemasukan: items(breakdown.pemasukan), pengeluaran: items(breakdown.pengeluaran) },
  };
}

/** A figure as a number for the cards and the chart; what is not one counts as 0. */
export function figure(value: unknown): number {
  const n = Number(value ?? 0);
  return Number.isFinite(n) ? n : 0;
}

const reportMoneyFormat = new Intl.NumberFormat("id-ID", {
  style: "currency",
  currency: "IDR",
  minimumFractionDigits: 0,
});

/** Money on the report page; missing, null or unreadable values show as 0. */
export function reportMoney(value: unknown): string {
  return reportMoneyFormat.format(figure(value));
}

/** "zakat_fitrah" → "Zakat fitrah"; an empty category shows "-". */
export function categoryLabel(category: string): string {
  if (!category) return "-";
  const spaced = category.replace(/_/g, " ");
  return spaced.charAt(0).toUpperCase() + spaced.slice(1);
}

export interface PieSlice {
  name: string;
  value: number;
  color: string;
}

/** The two slices of the income/expense pie, or none when neither is above 0. */
export function pieSlices(summary: ReportSummary): PieSlice[] {
  const income = Number(summary.pemasukan_bulan_ini);
  const expense = Number(summary.pengeluaran_bulan_ini);
  if (!(income > 0) && !(expense > 0)) return [];
  return [
    { name: "Pemasukan", value: income > 0 ? income : 0, color: "#10b981" },
    { name: "Pengeluaran", value: expense > 0 ? expense : 0, color: "#ef4444" },
  ];
}
