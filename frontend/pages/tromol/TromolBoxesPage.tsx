import { useMemo, useState } from "react";
import { Link } from "react-router";
import { Activity, ArrowUpDown, Box, History, Loader2, MapPin, Plus, QrCode, SlidersHorizontal } from "lucide-react";
import clsx from "clsx";
import { FilterBar, PageHeader, parseServerTime } from "../../ui";
import { boxMatches, isActiveBox, sortBoxes, type DateOrder, type NameOrder, type TromolBox } from "./boxes";
import { useTromolBoxes } from "./hooks";

const toggleClass =
  "inline-flex items-center gap-2 rounded-2xl border border-slate-200 bg-white px-4 py-2.5 text-sm font-bold text-slate-600 transition hover:bg-slate-50 dark:border-slate-700 dark:bg-slate-900 dark:text-slate-300 dark:hover:bg-slate-800";

function BoxCard({ box }: { box: TromolBox }) {
  const active = isActiveBox(box);
  return (
    <article
      className="flex flex-col overflow-hidden rounded-3xl border border-slate-200 bg-white shadow-sm dark:border-slate-800 dark:bg-slate-900"
      data-testid="tromol-card"
    >
      <div className={clsx("h-1.5", active ? "bg-emerald-500" : "bg-slate-300")} />
      <div className="flex flex-1 flex-col gap-4 p-5">
        <div className="flex items-start gap-3">
          <span
            className={clsx(
              "flex h-11 w-11 shrink-0 items-center justify-center rounded-2xl",
              active ? "bg-emerald-50 text-emerald-600 dark:bg-emerald-500/10" : "bg-slate-100 text-slate-400 dark:bg-slate-800",
            )}
          >
            <Box className="h-5 w-5" />
          </span>
          <div className="min-w-0 flex-1">
            <h3 className="truncate text-base font-bold text-slate-900 dark:text-slate-100" title={box.name}>
              {box.name}
            </h3>
            <span
              className={clsx(
                "mt-1 inline-flex items-center gap-1.5 rounded-full px-2 py-0.5 text-xs font-bold",
                active
                  ? "bg-emerald-50 text-emerald-700 dark:bg-emerald-500/10 dark:text-emerald-400"
                  : "bg-slate-100 text-slate-500 dark:bg-slate-800",
              )}
            >
              <span className={clsx("h-1.5 w-1.5 rounded-full", active ? "bg-emerald-500" : "bg-slate-400")} />
              {active ? "Aktif" : "Nonaktif"}
            </span>
          </div>
        </div>
        <div className="flex flex-col gap-2 rounded-2xl bg-slate-50 p-3 text-sm dark:bg-slate-800/50">
          <p className="flex items-center gap-2">
            <MapPin className="h-4 w-4 shrink-0 text-slate-400" />
            {box.location ? (
              <span className="truncate text-slate-700 dark:text-slate-300">{box.location}</span>
            ) : (
              <span className="italic text-slate-400">Lokasi belum ditentukan</span>
            )}
          </p>
          <p className="flex items-center gap-2 text-slate-500">
            <Activity className="h-4 w-4 shrink-0 text-slate-400" />
            Kode:
            <code className="rounded-lg bg-white px-2 py-0.5 font-mono text-xs text-slate-700 dark:bg-slate-900 dark:text-slate-300">
              {box.qr_code}
            </code>
          </p>
        </div>
        <div className="mt-auto flex flex-wrap gap-2">
          {active ? (
            <Link
              to="/tromol/input"
              state={{ tromolBox: box }}
              className="inline-flex flex-1 items-center justify-center gap-2 rounded-2xl bg-emerald-600 px-4 py-2.5 text-sm font-bold text-white hover:bg-emerald-700"
            >
              <QrCode className="h-4 w-4" />
              Input Uang
            </Link>
          ) : null}
          <Link
            to="/tromol/history"
            className="inline-flex flex-1 items-center justify-center gap-2 rounded-2xl border border-slate-200 px-4 py-2.5 text-sm font-bold text-slate-600 hover:bg-slate-50 dark:border-slate-700 dark:text-slate-300 dark:hover:bg-slate-800"
          >
            <History className="h-4 w-4" />
            Riwayat
          </Link>
        </div>
      </div>
    </article>
  );
}

/** A server time as milliseconds, NaN when unreadable. */
function serverTimeValue(text: string): number {
  return parseServerTime(text)?.valueOf() ?? NaN;
}

export function TromolBoxesPage() {
  const boxes = useTromolBoxes();
  const [search, setSearch] = useState("");
  const [nameOrder, setNameOrder] = useState<NameOrder>("a-z");
  const [dateOrder, setDateOrder] = useState<DateOrder>("terbaru");

  const all = useMemo(() => boxes.data ?? [], [boxes.data]);
  const shown = useMemo(
    () =>
      sortBoxes(
        all.filter((b) => boxMatches(b, search)),
        nameOrder,
        dateOrder,
        serverTimeValue,
      ),
    [all, search, nameOrder, dateOrder],
  );

  let body;
  if (boxes.isPending) {
    body = (
      <div className="flex justify-center py-20">
        <Loader2 className="h-8 w-8 animate-spin text-emerald-600" />
      </div>
    );
  } else if (all.length === 0) {
    body = (
      <div className="flex flex-col items-center gap-2 rounded-3xl border border-slate-200 bg-white px-6 py-16 text-center dark:border-slate-800 dark:bg-slate-900">
        <Box className="h-10 w-10 text-slate-300" />
        <h3 className="text-base font-bold text-slate-700 dark:text-slate-200">Daftar Tromol Kosong</h3>
        <p className="text-sm text-slate-500">Belum ada kotak tromol atau amal yang tercatat di dalam sistem.</p>
      </div>
    );
  } else if (shown.length === 0) {
    body = (
      <div className="rounded-3xl border border-slate-200 bg-white px-6 py-12 text-center text-sm text-slate-500 dark:border-slate-800 dark:bg-slate-900">
        Tidak ada kotak tromol yang sesuai dengan kriteria pencarian.
      </div>
    );
  } else {
    body = (
      <div className="grid grid-cols-[repeat(auto-fill,minmax(19rem,1fr))] gap-5">
        {shown.map((box, i) => (
          <BoxCard key={box.id || `box-${i}`} box={box} />
        ))}
      </div>
    );
  }

  return (
    <div className="flex flex-col gap-6">
      <PageHeader title="Kotak Tromol & Amal" description="Daftar dan status kotak tromol fisik maupun QRIS digital.">
        <span title="Fitur akan datang">
          <button
            type="button"
            disabled
            className="inline-flex cursor-not-allowed items-center gap-2 rounded-2xl bg-emerald-600 px-5 py-2.5 text-sm font-bold text-white opacity-50"
          >
            <Plus className="h-4 w-4" />
            Tambah Kotak Tromol
          </button>
        </span>
      </PageHeader>
      <FilterBar searchPlaceholder="Cari kotak tromol..." searchValue={search} onSearchChange={setSearch}>
        <button type="button" className={toggleClass} onClick={() => setNameOrder((o) => (o === "a-z" ? "z-a" : "a-z"))}>
          <ArrowUpDown className="h-4 w-4" />
          {nameOrder === "a-z" ? "A-Z" : "Z-A"}
        </button>
        <button type="button" className={toggleClass} onClick={() => setDateOrder((o) => (o === "terbaru" ? "terlama" : "terbaru"))}>
          <SlidersHorizontal className="h-4 w-4" />
          {dateOrder === "terbaru" ? "Terbaru" : "Terlama"}
        </button>
      </FilterBar>
      {body}
    </div>
  );
}
