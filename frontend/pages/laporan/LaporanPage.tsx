import { lazy, Suspense, useState, type ComponentType } from "react";
import { useSearchParams } from "react-router";
import { Building, ChartPie, FileSpreadsheet, Loader2, TrendingDown, TrendingUp, type LucideIcon } from "lucide-react";
import clsx from "clsx";
import { ErrorState, Select, toast } from "../../ui";
import { EXPORT_CANCELLED, laporanApi, useLaporan } from "./hooks";
import { initialPeriod, monthLabel, monthOptionValue, monthOptions, yearOptions } from "./period";
import { categoryLabel, figure, pieSlices, readReport, reportMoney, type BreakdownItem } from "./report";

const ReportPie = lazy(() => import("./ReportPie"));

function PieRing() {
  return (
    <div className="flex h-64 items-center justify-center">
      <div className="h-44 w-44 animate-pulse rounded-full border-[18px] border-slate-100 dark:border-slate-800" />
    </div>
  );
}

function Breakdown({
  title,
  icon: Icon,
  tone,
  items,
  loading,
  placeholders,
  emptyIcon: EmptyIcon,
  emptyText,
}: {
  title: string;
  icon: LucideIcon;
  tone: "green" | "red";
  items: BreakdownItem[];
  loading: boolean;
  placeholders: number;
  emptyIcon: LucideIcon;
  emptyText: string;
}) {
  const green = tone === "green";
  return (
    <section
      className="flex flex-col rounded-3xl border border-slate-200 bg-white p-6 shadow-sm dark:border-slate-800 dark:bg-slate-900"
      aria-label={title}
    >
      <div className="mb-4 flex items-center justify-between gap-3">
        <h2 className="flex items-center gap-2 text-base font-bold text-slate-900 dark:text-slate-100">
          <Icon className={clsx("h-5 w-5", green ? "text-emerald-500" : "text-red-500")} />
          {title}
        </h2>
        <span className="rounded-full bg-slate-100 px-2.5 py-0.5 text-xs font-bold text-slate-600 dark:bg-slate-800 dark:text-slate-300">
          {items.length} Kategori
        </span>
      </div>
      {loading ? (
        <div className="flex flex-col gap-3">
          {Array.from({ length: placeholders }, (_, i) => (
            <div key={i} className="h-10 animate-pulse rounded-xl bg-slate-100 dark:bg-slate-800" />
          ))}
        </div>
      ) : items.length === 0 ? (
        <div className="flex flex-1 flex-col items-center justify-center gap-2 py-8 text-sm text-slate-400">
          <EmptyIcon className="h-8 w-8" />
          {emptyText}
        </div>
      ) : (
        <ul className="flex flex-col gap-2">
          {items.map((item, i) => (
            <li
              key={`${item.category}-${i}`}
              className="flex items-center justify-between gap-3 rounded-xl bg-slate-50 px-4 py-2.5 dark:bg-slate-800/50"
            >
              <span className="flex items-center gap-2 text-slate-700 dark:text-slate-300">
                <span className={clsx("h-2 w-2 rounded-full", green ? "bg-emerald-500" : "bg-red-500")} />
                {categoryLabel(item.category)}
              </span>
              <span className="font-bold text-slate-900 dark:text-slate-100">{reportMoney(item.total)}</span>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

/** The cash book's cards, handed in by the route table: the balance, the month's income, expense and result. */
export type CashCards = ComponentType<{
  totalSaldo: number;
  pemasukanBulanIni: number;
  pengeluaranBulanIni: number;
  surplusDefisit: number;
  monthLabel: string;
  loading: boolean;
}>;

export function LaporanPage({ CashCards }: { CashCards: CashCards }) {
  const [searchParams, setSearchParams] = useSearchParams();
  // The address and the clock are read once, when the page opens.
  const [start] = useState(() => initialPeriod(searchParams, new Date()));
  const [month, setMonth] = useState(start.month);
  const [year, setYear] = useState(start.year);
  const [exporting, setExporting] = useState(false);

  const laporan = useLaporan(month, year);
  const label = monthLabel(month);

  async function runExport() {
    if (exporting) return;
    setExporting(true);
    try {
      const path = await laporanApi.exportLaporan(month, year);
      if (path) toast.success(`Laporan berhasil disimpan di: ${path}`);
    } catch (reason) {
      if (reason !== EXPORT_CANCELLED) toast.error("Gagal mengunduh laporan. Pastikan Anda memiliki akses.");
    } finally {
      setExporting(false);
    }
  }

  if (laporan.isError) {
    return (
      <div className="flex flex-1 items-center justify-center p-6">
        <ErrorState
          message="Terjadi kesalahan saat memuat data. Periksa koneksi Anda dan coba lagi."
          onRetry={() => window.location.reload()}
        />
      </div>
    );
  }

  const loading = laporan.isPending;
  const report = readReport(laporan.data);
  const { summary, breakdown } = report;
  const slices = pieSlices(summary);

  return (
    <div className="flex flex-col gap-6">
      <div className="mt-8 flex flex-col gap-4 lg:flex-row lg:items-end lg:justify-between">
        <div>
          <h1 className="text-2xl font-bold tracking-tight text-slate-900 dark:text-slate-100">Laporan Keuangan</h1>
          <p className="mt-1 text-sm text-slate-500 dark:text-slate-400">Ringkasan operasional dan analitik keuangan masjid.</p>
        </div>
        <div className="flex flex-wrap items-center gap-2">
          <div className="w-40" data-testid="report-month">
            {/* The month is sent as written (the address's "3" stays "3"); the drop-down shows it either way. */}
            <Select options={monthOptions} value={monthOptionValue(month)} onChange={(v) => setMonth(String(v))} />
          </div>
          <div className="w-32" data-testid="report-year">
            <Select options={yearOptions(new Date())} value={year} onChange={(v) => setYear(String(v))} />
          </div>
          <button
            type="button"
            onClick={() => setSearchParams({ month, year })}
            className="rounded-2xl border border-slate-200 bg-white px-5 py-2.5 text-sm font-bold text-slate-700 hover:bg-slate-50 dark:border-slate-700 dark:bg-slate-900 dark:text-slate-200 dark:hover:bg-slate-800"
          >
            Cari
          </button>
          <button
            type="button"
            onClick={() => void runExport()}
            disabled={exporting}
            className="inline-flex items-center gap-2 rounded-2xl bg-emerald-600 px-5 py-2.5 text-sm font-bold text-white hover:bg-emerald-700 disabled:cursor-not-allowed disabled:opacity-60"
          >
            {exporting ? <Loader2 className="h-4 w-4 animate-spin" /> : <FileSpreadsheet className="h-4 w-4" />}
            {exporting ? "Memproses..." : "Unduh Laporan Excel"}
          </button>
        </div>
      </div>

      <CashCards
        totalSaldo={figure(summary.saldo_total_kas)}
        pemasukanBulanIni={figure(summary.pemasukan_bulan_ini)}
        pengeluaranBulanIni={figure(summary.pengeluaran_bulan_ini)}
        surplusDefisit={figure(summary.saldo_akhir_bulan)}
        monthLabel={label}
        loading={loading}
      />

      <div className="grid gap-6 xl:grid-cols-3">
        <section
          className="rounded-3xl border border-slate-200 bg-white p-6 shadow-sm dark:border-slate-800 dark:bg-slate-900"
          aria-label="Porsi Keuangan"
        >
          <h2 className="text-base font-bold text-slate-900 dark:text-slate-100">Porsi Keuangan</h2>
          <p className="text-sm text-slate-500 dark:text-slate-400">{`Perbandingan Pemasukan & Pengeluaran ${label}.`}</p>
          {loading ? (
            <PieRing />
          ) : slices.length > 0 ? (
            <Suspense fallback={<PieRing />}>
              <ReportPie slices={slices} />
            </Suspense>
          ) : (
            <div className="flex h-64 flex-col items-center justify-center gap-2 text-sm text-slate-400">
              <ChartPie className="h-10 w-10" />
              Belum Ada Transaksi
            </div>
          )}
        </section>
        <Breakdown
          title="Rincian Pemasukan"
          icon={TrendingUp}
          tone="green"
          items={breakdown.pemasukan}
          loading={loading}
          placeholders={3}
          emptyIcon={ChartPie}
          emptyText="Tidak ada pemasukan"
        />
        <Breakdown
          title="Rincian Pengeluaran"
          icon={TrendingDown}
          tone="red"
          items={breakdown.pengeluaran}
          loading={loading}
          placeholders={2}
          emptyIcon={Building}
          emptyText="Tidak ada pengeluaran"
        />
      </div>
    </div>
  );
}
