// The dashboard's bar chart of income against expense. It is its own module, loaded the first time
// a treasury dashboard shows it, so the chart library stays out of the main bundle.
import { useState } from "react";
import clsx from "clsx";
import { Activity } from "lucide-react";
import { Bar, BarChart, CartesianGrid, ResponsiveContainer, Tooltip, XAxis, YAxis, type TooltipContentProps } from "recharts";
import type { NameType, ValueType } from "recharts/types/component/DefaultTooltipContent";
import { formatRupiah } from "../../ui/format";
import { Card } from "../../ui/list/States";
import { useDrawingStages } from "./afterFirstDrawing";
import type { ChartRow } from "./model";
import "./FinancialChart.css";

// The stages in which a new chart is drawn, a frame each (below).
const GRID = 1;
const VALUE_AXIS = 2;
const BARS = 3;

const compact = new Intl.NumberFormat("id-ID", { notation: "compact", maximumFractionDigits: 1 });

function ChartTooltip({ active, payload, label }: Partial<TooltipContentProps<ValueType, NameType>>) {
  if (!active || !payload?.length) return null;
  // Each line takes its value from the bar of that name; a missing one shows as "Rp 0".
  const value = (key: string) => {
    const v = payload.find((p) => p.dataKey === key)?.value;
    return typeof v === "number" || typeof v === "string" ? v : undefined;
  };
  return (
    <div className="rounded-2xl border border-slate-100 bg-white p-3 shadow-xl dark:border-slate-800 dark:bg-slate-900">
      <p className="mb-2 text-xs font-extrabold uppercase text-slate-500">{String(label ?? "")}</p>
      <p className="flex items-center gap-2 text-xs font-bold text-emerald-600">
        <span className="h-2 w-2 rounded-full bg-emerald-500" />
        Pemasukan: {formatRupiah(value("pemasukan"))}
      </p>
      <p className="mt-1 flex items-center gap-2 text-xs font-bold text-slate-600 dark:text-slate-300">
        <span className="h-2 w-2 rounded-full bg-red-500" />
        Pengeluaran: {formatRupiah(value("pengeluaran"))}
      </p>
    </div>
  );
}

export default function FinancialChart({ data }: { data: ChartRow[] }) {
  // The chart library draws a new chart in one task of 200-300 ms on a machine painting in software,
  // the longest frame after the sign-in. It is drawn in four frames, each a task of well under
  // 100 ms there: the empty chart, the grid with the category axis, the value axis, and the bars
  // (they grow in from their foot all the same). The plot stays hidden until the bars are in, so it
  // shows whole: the grid and the axes come in with the bars, as when the chart is drawn at once. The tooltip, which shows only under
  // the pointer or the focus, is set up at their first visit.
  const stage = useDrawingStages(BARS);
  const barsIn = stage >= BARS;
  const [pointed, setPointed] = useState(false);
  return (
    <Card className="p-5">
      <div className="mb-4 flex items-start justify-between gap-4">
        <div>
          <h3 className="flex items-center gap-2 text-base font-bold text-slate-900 dark:text-slate-100">
            <Activity className="h-5 w-5 text-emerald-500" />
            Arus Kas Terkini
          </h3>
          <p className="text-sm text-slate-500">Perbandingan performa keuangan 6 bulan terakhir</p>
        </div>
        <div className="hidden items-center gap-4 text-xs font-bold text-slate-500 sm:flex">
          <span className="flex items-center gap-1.5">
            <span className="h-2.5 w-2.5 rounded-full bg-emerald-500" />
            Masuk
          </span>
          <span className="flex items-center gap-1.5">
            <span className="h-2.5 w-2.5 rounded-full bg-slate-300 dark:bg-slate-600" />
            Keluar
          </span>
        </div>
      </div>
      <div
        className={clsx("chart-bars-grow h-[320px] w-full md:h-[360px]", !barsIn && "invisible")}
        onPointerEnter={() => setPointed(true)}
        onFocus={() => setPointed(true)}
      >
        <ResponsiveContainer width="100%" height="100%">
          <BarChart data={data} margin={{ top: 0, right: 0, left: -25, bottom: 0 }} barGap={8}>
            {stage >= GRID ? <CartesianGrid strokeDasharray="4 4" vertical={false} stroke="#e2e8f0" strokeOpacity={0.6} /> : null}
            {stage >= GRID ? (
              <XAxis
                dataKey="name"
                axisLine={false}
                tickLine={false}
                tick={{ fontSize: 10, fontWeight: 800 }}
                tickFormatter={(v: unknown) => String(v ?? "").toUpperCase()}
                dy={15}
              />
            ) : null}
            {stage >= VALUE_AXIS ? (
              <YAxis
                axisLine={false}
                tickLine={false}
                tick={{ fontSize: 10, fontWeight: 700 }}
                tickFormatter={(v: number) => compact.format(v)}
              />
            ) : null}
            {pointed ? <Tooltip cursor={{ fill: "rgba(148, 163, 184, 0.08)" }} content={(props) => <ChartTooltip {...props} />} /> : null}
            {barsIn ? (
              <>
                <Bar dataKey="pemasukan" fill="#10b981" barSize={12} radius={[6, 6, 6, 6]} isAnimationActive={false} />
                <Bar
                  dataKey="pengeluaran"
                  className="fill-slate-200 dark:fill-slate-700"
                  fill="#e2e8f0"
                  barSize={12}
                  radius={[6, 6, 6, 6]}
                  isAnimationActive={false}
                />
              </>
            ) : null}
          </BarChart>
        </ResponsiveContainer>
      </div>
    </Card>
  );
}
