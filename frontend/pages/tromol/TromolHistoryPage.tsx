import { Link, useSearchParams } from "react-router";
import { ChevronLeft, ChevronRight, History } from "lucide-react";
import clsx from "clsx";
import { CellText, DataTable, PageHeader, formatServerTimeIntl, type DataTableColumn } from "../../ui";

export interface TromolDeposit {
  id: string;
  created_at: string;
  tromol_box?: { name?: string } | null;
  creator?: { name?: string } | null;
  notes?: string | null;
  amount: number;
}

export interface TromolDepositList {
  data: TromolDeposit[];
  total: number;
  current_page: number;
  last_page: number;
  prev_page_url?: string | null;
  next_page_url?: string | null;
}

export const emptyTromolHistory: TromolDepositList = {
  data: [],
  total: 0,
  current_page: 1,
  last_page: 1,
  prev_page_url: null,
  next_page_url: null,
};

const timeOptions: Intl.DateTimeFormatOptions = {
  day: "2-digit",
  month: "short",
  year: "numeric",
  hour: "2-digit",
  minute: "2-digit",
};
const depositMoney = new Intl.NumberFormat("id-ID", { style: "currency", currency: "IDR", minimumFractionDigits: 0 });

const columns: DataTableColumn<TromolDeposit>[] = [
  {
    key: "time",
    header: "Tanggal & Waktu",
    fit: 8,
    render: (d) => formatServerTimeIntl(d.created_at, timeOptions),
  },
  {
    key: "box",
    header: "Kotak Tromol",
    least: 6.75,
    render: (d) =>
      d.tromol_box?.name ? (
        <span
          title={d.tromol_box.name}
          className="inline-block max-w-full truncate rounded-lg bg-slate-100 px-2 py-0.5 align-middle text-xs font-semibold dark:bg-slate-800"
        >
          <span>{d.tromol_box.name}</span>
        </span>
      ) : (
        "-"
      ),
  },
  {
    key: "creator",
    header: "Petugas Input",
    least: 6.75,
    render: (d) =>
      d.creator ? (
        <span className="flex items-center gap-2" title={d.creator.name || undefined}>
          <span className="flex h-6 w-6 shrink-0 items-center justify-center rounded-full bg-emerald-100 text-xs font-bold text-emerald-700">
            {d.creator.name ? d.creator.name.charAt(0).toUpperCase() : "?"}
          </span>
          <CellText className="min-w-0" text={d.creator.name} />
        </span>
      ) : (
        "Sistem"
      ),
  },
  {
    key: "notes",
    header: "Catatan",
    least: 6.75,
    render: (d) => (d.notes ? <CellText text={d.notes} /> : <span className="italic text-slate-400">-</span>),
  },
  {
    key: "amount",
    header: "Nominal Setoran",
    fit: 8,
    headerClassName: "text-right",
    cellClassName: "text-right font-bold text-emerald-600",
    render: (d) => `+ ${depositMoney.format(Number(d.amount) || 0)}`,
  },
];

/** Moves to a page of the list: its URL's query becomes this page's query. */
function usePageLink() {
  const [, setParams] = useSearchParams();
  return (url: string | null | undefined) => {
    if (!url) return;
    try {
      setParams(new URL(url).searchParams);
    } catch {
      // Not an absolute URL: nowhere to go.
    }
  };
}

export function TromolHistoryPage({ transactions }: { transactions?: TromolDepositList }) {
  const list = transactions ?? emptyTromolHistory;
  const go = usePageLink();
  const pages = [list.current_page - 1, list.current_page, list.current_page + 1].filter((p) => p >= 1 && p <= list.last_page);

  return (
    <div className="flex flex-col gap-6">
      <PageHeader title="Riwayat Setoran Tromol" description="Pencatatan histori penerimaan infaq dari kotak tromol dan kotak QRIS.">
        <Link
          to="/tromol"
          className="inline-flex items-center gap-2 rounded-2xl border border-slate-200 bg-white px-4 py-2.5 text-sm font-bold text-slate-700 hover:bg-slate-50 dark:border-slate-700 dark:bg-slate-900 dark:text-slate-200 dark:hover:bg-slate-800"
        >
          <ChevronLeft className="h-4 w-4" />
          Kembali ke Daftar Tromol
        </Link>
      </PageHeader>
      <DataTable
        tableFixed
        className="min-h-[400px]"
        columns={columns}
        data={list.data}
        keyExtractor={(d) => d.id}
        emptyState={
          <div className="flex flex-col items-center gap-2 text-center">
            <History className="h-10 w-10 text-slate-300" />
            <h3 className="text-sm font-bold text-slate-700 dark:text-slate-200">Belum ada riwayat setoran</h3>
            <p className="text-sm text-slate-500">Data setoran dari kolektor kotak tromol akan muncul di sini.</p>
          </div>
        }
      />
      {list.last_page > 1 ? (
        <nav className="flex items-center justify-between text-sm text-slate-500" aria-label="Halaman">
          <p>
            <b>{list.total}</b> data · Halaman <b>{list.current_page}</b> dari <b>{list.last_page}</b>
          </p>
          <div className="flex items-center gap-1">
            <button
              type="button"
              aria-label="Sebelumnya"
              disabled={!list.prev_page_url}
              onClick={() => go(list.prev_page_url)}
              className="rounded-xl p-2 disabled:opacity-40"
            >
              <ChevronLeft className="h-4 w-4" />
            </button>
            {pages.map((p) => (
              <button
                key={p}
                type="button"
                aria-current={p === list.current_page ? "page" : undefined}
                onClick={() =>
                  p < list.current_page ? go(list.prev_page_url) : p > list.current_page ? go(list.next_page_url) : undefined
                }
                className={clsx(
                  "h-8 min-w-8 rounded-xl px-2 font-bold",
                  p === list.current_page ? "bg-emerald-600 text-white" : "hover:bg-slate-100 dark:hover:bg-slate-800",
                )}
              >
                {p}
              </button>
            ))}
            <button
              type="button"
              aria-label="Berikutnya"
              disabled={!list.next_page_url}
              onClick={() => go(list.next_page_url)}
              className="rounded-xl p-2 disabled:opacity-40"
            >
              <ChevronRight className="h-4 w-4" />
            </button>
          </div>
        </nav>
      ) : null}
    </div>
  );
}
