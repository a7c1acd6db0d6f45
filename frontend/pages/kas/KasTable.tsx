// The cash book's entries: when, who recorded it, category, method, amount, note, verification and
// the row's actions. The columns of dates, figures and badges are as wide as their content, the name
// and the note share the rest, each on up to two lines (cut with an ellipsis past them, whole on
// hover); in a narrow window the table keeps its least width and scrolls sideways.
import { Check, Receipt, Trash2 } from "lucide-react";
import clsx from "clsx";
import {
  CellText,
  EmptyState,
  PagedTable,
  PulseDot,
  RowAction,
  actionsColumn,
  formatServerTime,
  formatServerTimeIntl,
  type DataTableColumn,
  type PageMeta,
} from "../../ui";
import { categoryText, isIncome, isVerified, methodText, nominalText, type KasTransaction } from "./rules";

export interface KasTableProps {
  transactions: KasTransaction[];
  meta: PageMeta;
  onPageChange: (page: number) => void;
  loading: boolean;
  isFetching: boolean;
  onVerify: (id: string) => void;
  onDelete: (id: string) => void;
  isBendaharaOrAdmin: boolean;
  isSuperAdmin: boolean;
}

const DAY = { day: "2-digit", month: "short", year: "numeric" } as const;

export function KasTable({
  transactions,
  meta,
  onPageChange,
  loading,
  isFetching,
  onVerify,
  onDelete,
  isBendaharaOrAdmin,
  isSuperAdmin,
}: KasTableProps) {
  const columns: DataTableColumn<KasTransaction>[] = [
    {
      key: "waktu",
      header: "Waktu",
      fit: 5.5,
      render: (t) => (
        <div>
          <p className="font-semibold text-slate-900 dark:text-slate-100">{formatServerTimeIntl(t.created_at, DAY)}</p>
          <p className="text-xs uppercase text-slate-400">{formatServerTime(t.created_at, "HH:mm")}</p>
        </div>
      ),
    },
    {
      key: "pengimput",
      header: "Pengimput",
      least: 10,
      render: (t) => <CellText lines={2} className="font-medium uppercase" text={t.user?.name} />,
    },
    {
      key: "kategori",
      header: "Kategori",
      fit: 7.25,
      render: (t) => (
        <span
          title={categoryText(t.category)}
          className="inline-block max-w-full truncate rounded-lg align-middle bg-slate-100 px-2.5 py-1 text-xs font-semibold text-slate-600 dark:bg-slate-800 dark:text-slate-300"
        >
          <span>{categoryText(t.category)}</span>
        </span>
      ),
    },
    { key: "metode", header: "Metode", fit: 3.5, render: (t) => methodText(t.payment_method) },
    {
      key: "nominal",
      header: "Nominal",
      fit: 7.5,
      render: (t) => (
        <span className={clsx("font-bold", isIncome(t.type) ? "text-emerald-600 dark:text-emerald-400" : "text-red-600 dark:text-red-400")}>
          {nominalText(t.type, t.amount)}
        </span>
      ),
    },
    {
      key: "keterangan",
      header: "Keterangan",
      least: 10,
      render: (t) => (
        <p className="line-clamp-2 whitespace-normal break-words" title={t.notes || undefined}>
          <span>{t.notes || "-"}</span>
        </p>
      ),
    },
    {
      key: "status",
      header: "Status",
      fit: 5.25,
      render: (t) =>
        isVerified(t) ? (
          <span className="inline-flex items-center gap-1 rounded-full bg-emerald-50 px-2.5 py-1 text-xs font-bold text-emerald-700 dark:bg-emerald-500/10 dark:text-emerald-400">
            <Check className="h-3 w-3" aria-hidden />
            <span>OK</span>
          </span>
        ) : (
          <span className="inline-flex items-center gap-1.5 rounded-full bg-amber-50 px-2.5 py-1 text-xs font-bold text-amber-700 dark:bg-amber-500/10 dark:text-amber-400">
            <PulseDot className="h-1.5 w-1.5 rounded-full bg-amber-500" />
            <span>Pending</span>
          </span>
        ),
    },
    actionsColumn((t) => (
      <>
        {isBendaharaOrAdmin && !isVerified(t) ? <RowAction icon={Check} label="Verifikasi" onClick={() => onVerify(t.id)} /> : null}
        {isSuperAdmin ? <RowAction icon={Trash2} label="Hapus" danger onClick={() => onDelete(t.id)} /> : null}
      </>
    )),
  ];

  return (
    <PagedTable
      tableFixed
      columns={columns}
      data={transactions}
      keyExtractor={(t) => t.id}
      loading={loading}
      isFetching={isFetching}
      meta={meta}
      onPageChange={onPageChange}
      emptyState={
        <div className="flex flex-col items-center gap-1">
          <EmptyState icon={Receipt} message="Belum ada data transaksi" />
          <p className="text-sm text-slate-400">Transaksi yang ditambahkan akan muncul di sini.</p>
        </div>
      }
    />
  );
}
