import { lazy, Suspense, useState } from "react";
import { GuardedLink } from "../../ui/GuardedLink";
import { motion } from "motion/react";
import { FileText } from "lucide-react";
import clsx from "clsx";
import { useAuth } from "../../lib/auth/AuthContext";
import { useDates } from "../../ui/dates/useDates";
import { formatRupiah } from "../../ui/format";
import { Skeleton } from "../../ui/list/States";
import { useAfterFirstDrawing } from "./afterFirstDrawing";
import type { DashboardBorrowed } from "./borrowed";
import { loadFinancialChart, loadedFinancialChart } from "./chartModule";
import { useDashboard } from "./hooks";
import {
  AGENDA_ROLES,
  DASHBOARD_RANGES,
  DEFAULT_DASHBOARD,
  DEFAULT_RANGE,
  TREASURY,
  bannerPeriod,
  rangeLabel,
  roleLabel,
  type ChartRow,
  type DashboardRange,
} from "./model";
import { RecentTransactionsWidget, UpcomingAgendaWidget } from "./widgets";

// Its own chunk with the chart library: loaded ahead by the sign-in screen, else the first time a
// treasury dashboard draws it.
const LazyFinancialChart = lazy(() => loadFinancialChart().then((chart) => ({ default: chart })));

/** After the page's first drawing: the frame's entry of a page (0.1 s) and a frame or two. */
const CHART_AFTER_MS = 150;

/** The chart drawn at once when its module is in, else through the lazy one. */
function FinancialChart({ data }: { data: ChartRow[] }) {
  const Loaded = loadedFinancialChart();
  return Loaded ? <Loaded data={data} /> : <LazyFinancialChart data={data} />;
}

function ChartPlaceholder() {
  return (
    <div className="flex h-[350px] items-center justify-center rounded-2xl border border-slate-200 bg-white dark:border-slate-800 dark:bg-slate-900">
      <p className="animate-pulse text-sm font-bold text-slate-400">Memuat Rekapitulasi Grafik...</p>
    </div>
  );
}

function StatCard({
  label,
  value,
  loading,
  tone = "plain",
}: {
  label: string;
  value: string;
  loading: boolean;
  tone?: "plain" | "green" | "red";
}) {
  return (
    <div
      className={clsx(
        "rounded-3xl border p-5 shadow-sm",
        tone === "green" && "border-emerald-100 bg-emerald-50 dark:border-emerald-500/20 dark:bg-emerald-500/10",
        tone === "red" && "border-red-100 bg-red-50 dark:border-red-500/20 dark:bg-red-500/10",
        tone === "plain" && "border-slate-200 bg-white dark:border-slate-800 dark:bg-slate-900",
      )}
    >
      <p className="text-xs font-bold text-slate-500 dark:text-slate-400">{label}</p>
      {loading ? (
        <Skeleton className="mt-3 h-7 w-2/3" />
      ) : (
        <p className="mt-2 text-2xl font-extrabold text-slate-900 dark:text-slate-100">{value}</p>
      )}
    </div>
  );
}

function RangeTabs({ range, onChange }: { range: DashboardRange; onChange: (r: DashboardRange) => void }) {
  return (
    <div role="tablist" className="flex rounded-2xl bg-slate-100 p-1 dark:bg-slate-800">
      {DASHBOARD_RANGES.map((r) => {
        const active = r.value === range;
        return (
          <button
            key={r.value}
            type="button"
            role="tab"
            aria-selected={active}
            onClick={() => onChange(r.value)}
            className={clsx(
              "relative rounded-xl px-4 py-2 text-xs font-extrabold uppercase tracking-wide transition-colors",
              active ? "text-emerald-700 dark:text-emerald-300" : "text-slate-500 hover:text-slate-700 dark:hover:text-slate-300",
            )}
          >
            {active ? (
              <motion.span
                layoutId="dashboardRangeTab"
                transition={{ type: "spring", stiffness: 500, damping: 35 }}
                className="absolute inset-0 rounded-xl bg-white shadow-sm dark:bg-slate-700"
              />
            ) : null}
            <span className="relative">{r.label}</span>
          </button>
        );
      })}
    </div>
  );
}

export function DashboardPage({ borrowed }: { borrowed: DashboardBorrowed }) {
  const { CashCards } = borrowed;
  const { user } = useAuth();
  const { masehiDateStr, hijriDate } = useDates();
  const [range, setRange] = useState<DashboardRange>(DEFAULT_RANGE);
  const query = useDashboard(range);
  const data = query.data ?? DEFAULT_DASHBOARD;
  const loading = query.isLoading;
  const role = user?.role ?? "";
  const treasury = TREASURY.includes(role);
  const label = rangeLabel(range);
  const count = (n: number, unit: string) => `${n} ${unit}`;
  // The chart is drawn (and its code fetched, unless the sign-in screen had it fetched) only once
  // the page has been drawn and its 0.1 s entry has run: drawing a chart is a task of 100 ms and
  // more on a machine painting in software, which would hold the greeting, the cards and the
  // lists back and stop their fade midway.
  const drawn = useAfterFirstDrawing(CHART_AFTER_MS);

  return (
    <div className="flex flex-col gap-6 pt-6">
      <div className="flex flex-wrap items-end justify-between gap-4">
        <div>
          <h1 className="text-2xl font-extrabold tracking-tight text-slate-900 dark:text-slate-100">
            Assalamu'alaikum, {user?.name ?? ""}! 👋
          </h1>
          <p className="mt-1 text-sm text-slate-500 dark:text-slate-400">
            sebagai <span className="font-bold text-slate-700 dark:text-slate-200">{roleLabel(role)}</span>
          </p>
        </div>
        <div className="flex items-center gap-6">
          <RangeTabs range={range} onChange={setRange} />
          <div className="hidden text-right md:block">
            <p className="text-sm font-bold text-slate-700 dark:text-slate-200">{masehiDateStr}</p>
            <p className="text-xs uppercase tracking-wide text-slate-500 dark:text-slate-400">{hijriDate}</p>
          </div>
        </div>
      </div>

      <div className="grid grid-cols-1 gap-6 xl:grid-cols-4">
        <div className="flex min-w-0 flex-col gap-6 xl:col-span-3">
          {role === "petugas_zakat" && (loading || data.zakatStats) ? (
            <div className="grid grid-cols-1 gap-4 md:grid-cols-3" data-testid="zakat-figures">
              <StatCard label="Total Muzakki" value={count(data.zakatStats?.total_muzakki ?? 0, "Orang")} loading={loading} />
              <StatCard label="Total Mustahiq" value={count(data.zakatStats?.total_mustahiq ?? 0, "Orang")} loading={loading} />
              <StatCard label={`Zakat Terkumpul (${label})`} value={formatRupiah(data.totalZakat)} loading={loading} tone="green" />
            </div>
          ) : null}
          {role === "sekretaris" && (loading || data.inventarisStats) ? (
            <div className="grid grid-cols-1 gap-4 md:grid-cols-3" data-testid="inventory-figures">
              <StatCard label="Total Item Inventaris" value={count(data.inventarisStats?.total_items ?? 0, "Unit")} loading={loading} />
              <StatCard label="Kondisi Baik" value={count(data.inventarisStats?.good_items ?? 0, "Unit")} loading={loading} tone="green" />
              <StatCard label="Kondisi Rusak" value={count(data.inventarisStats?.broken_items ?? 0, "Unit")} loading={loading} tone="red" />
            </div>
          ) : null}
          {treasury ? (
            <>
              <CashCards
                totalSaldo={data.totalSaldo}
                pemasukanBulanIni={data.pemasukanBulanIni}
                pengeluaranBulanIni={data.pengeluaranBulanIni}
                monthLabel={label}
                loading={loading}
                className="shrink-0"
              />
              <Suspense fallback={<ChartPlaceholder />}>{drawn ? <FinancialChart data={data.chartData} /> : <ChartPlaceholder />}</Suspense>
            </>
          ) : null}
        </div>
        <div className="flex min-w-0 flex-col gap-6">
          {AGENDA_ROLES.includes(role) ? <UpcomingAgendaWidget agendaList={borrowed.agendaList} /> : null}
          {treasury ? (
            <RecentTransactionsWidget transactions={data.recentTransactions} totalCount={data.totalKasTransactions} loading={loading} />
          ) : null}
        </div>
      </div>

      {treasury ? (
        <div className="flex flex-wrap items-center justify-between gap-4 rounded-3xl bg-emerald-600 p-6 text-white shadow-sm">
          <div className="flex items-center gap-4">
            <span className="flex h-12 w-12 items-center justify-center rounded-2xl bg-white/15">
              <FileText className="h-6 w-6" />
            </span>
            <div>
              <p className="text-lg font-extrabold">Laporan Keuangan {bannerPeriod(range, new Date())}</p>
              <p className="text-sm text-emerald-50">Unduh rekapitulasi pemasukan dan pengeluaran {label.toLowerCase()}.</p>
            </div>
          </div>
          <GuardedLink to="/laporan" className="rounded-2xl bg-white px-5 py-2.5 text-sm font-bold text-emerald-700 hover:bg-emerald-50">
            Lihat Disini
          </GuardedLink>
        </div>
      ) : null}
    </div>
  );
}
