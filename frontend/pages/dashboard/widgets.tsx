import { ArrowDown, ArrowUp, CalendarDays, Clock, MapPin, TextAlignStart, Wallet } from "lucide-react";
import clsx from "clsx";
import { formatRupiah } from "../../ui/format";
import { Card, CardHeader, Skeleton, WidgetEmptyState } from "../../ui/list/States";
import { useResourceQuery } from "../../ui/resource";
import type { DashboardBorrowed } from "./borrowed";
import { agendaEntries, categoryLabel, isIncome, nextAgenda, transactionDate, type RecentTransaction } from "./model";

export function UpcomingAgendaWidget({ agendaList }: Pick<DashboardBorrowed, "agendaList">) {
  const agenda = useResourceQuery(agendaList, "");
  const next = nextAgenda(agendaEntries(agenda.data), new Date());
  let body;
  if (agenda.isLoading) {
    body = (
      <div className="flex items-center gap-4 p-5">
        <Skeleton className="h-14 w-14 rounded-2xl" />
        <div className="flex-1 space-y-2">
          <Skeleton className="h-4 w-3/4" />
          <Skeleton className="h-3 w-1/2" />
        </div>
      </div>
    );
  } else if (!next) {
    body = <WidgetEmptyState icon={CalendarDays} title="Tidak ada agenda H-3" />;
  } else {
    const { entry, start: when } = next;
    body = (
      <div className="flex items-start gap-4 p-5" data-testid="upcoming-agenda">
        <div className="flex h-14 w-14 shrink-0 flex-col items-center justify-center rounded-2xl bg-emerald-50 text-emerald-700 dark:bg-emerald-500/10">
          <span className="text-[10px] font-extrabold uppercase">{when.format("MMM")}</span>
          <span className="text-lg font-extrabold leading-none">{when.format("DD")}</span>
        </div>
        {/* The title takes the panel's whole width beside the date, on up to two lines; the time and
            beneath it the place stand at the right under it, the place too on up to two lines, so
            that a title or place of some thirty characters shows whole in the side column. */}
        <div className="min-w-0 flex-1">
          <p
            className="line-clamp-2 break-words font-bold text-slate-800 dark:text-slate-100"
            title={entry.title ?? undefined}
            data-testid="upcoming-agenda-title"
          >
            {entry.title}
          </p>
          {entry.description ? (
            <p className="mt-0.5 flex items-center gap-1 text-xs text-slate-500" title={entry.description}>
              <TextAlignStart className="h-3 w-3 shrink-0" />
              <span className="truncate">{entry.description}</span>
            </p>
          ) : (
            <p className="mt-0.5 text-xs italic text-slate-400">Tidak ada deskripsi</p>
          )}
          <div className="mt-1.5 text-right text-xs text-slate-500">
            <p className="flex items-center justify-end gap-1 font-bold text-slate-700 dark:text-slate-200">
              <Clock className="h-3 w-3" />
              {when.format("HH:mm")}
            </p>
            <p className="mt-0.5 flex items-start justify-end gap-1" title={entry.location || undefined}>
              <MapPin className="mt-0.5 h-3 w-3 shrink-0" />
              <span className="line-clamp-2 min-w-0 break-words" data-testid="upcoming-agenda-place">
                {entry.location || "-"}
              </span>
            </p>
          </div>
        </div>
      </div>
    );
  }
  return (
    <Card>
      <CardHeader title="Agenda Mendatang" actionLabel="Semua" actionHref="/agenda" />
      {body}
    </Card>
  );
}

const SHOWN = 5;

export function RecentTransactionsWidget({
  transactions,
  totalCount,
  loading,
}: {
  transactions: RecentTransaction[];
  totalCount: number;
  loading: boolean;
}) {
  let body;
  if (loading) {
    body = (
      <div className="space-y-3 p-5">
        {[0, 1, 2].map((i) => (
          <Skeleton key={i} className="h-10 w-full" />
        ))}
      </div>
    );
  } else if (transactions.length === 0) {
    body = <WidgetEmptyState icon={Wallet} title="Belum ada transaksi" />;
  } else {
    body = (
      <ul className="divide-y divide-slate-100 dark:divide-slate-800" data-testid="recent-transactions">
        {transactions.slice(0, SHOWN).map((t, i) => {
          const income = isIncome(t.type);
          const Arrow = income ? ArrowUp : ArrowDown;
          return (
            <li key={String(t.id ?? i)} className="flex items-center gap-3 px-5 py-3">
              <span
                className={clsx(
                  "flex h-9 w-9 shrink-0 items-center justify-center rounded-xl",
                  income ? "bg-emerald-50 text-emerald-600 dark:bg-emerald-500/10" : "bg-red-50 text-red-600 dark:bg-red-500/10",
                )}
                data-direction={income ? "in" : "out"}
              >
                <Arrow className="h-4 w-4" />
              </span>
              <div className="min-w-0 flex-1">
                <p className="truncate text-xs font-extrabold text-slate-700 dark:text-slate-200">{categoryLabel(t.category)}</p>
                <p className="whitespace-nowrap text-[11px] text-slate-400">{transactionDate(t.transaction_date)}</p>
              </div>
              <p
                className={clsx(
                  "shrink-0 whitespace-nowrap text-sm font-bold",
                  income ? "text-emerald-600" : "text-slate-700 dark:text-slate-200",
                )}
              >
                {income ? "+" : "-"}
                {formatRupiah(t.amount)}
              </p>
            </li>
          );
        })}
      </ul>
    );
  }
  return (
    <Card>
      <CardHeader title="Transaksi Terbaru" actionLabel="Semua" actionHref="/kas" />
      {body}
      {!loading && totalCount > SHOWN ? (
        <p className="border-t border-slate-100 px-5 py-3 text-center text-[11px] font-bold uppercase tracking-wide text-slate-400 dark:border-slate-800">
          ... dan {totalCount - SHOWN} lainnya
        </p>
      ) : null}
    </Card>
  );
}
