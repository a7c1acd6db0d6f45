import { CircleAlert, CloudOff, RefreshCw } from "lucide-react";
import clsx from "clsx";
import { useNetworkStatus } from "../../lib/useNetworkStatus";
import { useSyncStatus } from "./useSyncStatus";

const pill = "min-w-6 rounded-full px-2 py-0.5 text-center text-[10px] font-bold";

/** The sidebar's view of the offline queue and the connection; hidden while all is well. */
export function SyncStatusCard() {
  const online = useNetworkStatus();
  const { pending, failed } = useSyncStatus();
  if (pending === 0 && failed === 0 && online) return null;

  return (
    <section
      aria-label="Status Sinkronisasi"
      className="mx-4 mb-4 flex flex-col gap-2 rounded-xl border border-slate-200 bg-slate-50 p-3 dark:border-slate-700 dark:bg-slate-800/60"
    >
      <div className="flex items-center justify-between">
        <span className="text-[10px] font-bold uppercase tracking-wider text-slate-400">Status Sinkronisasi</span>
        <span
          data-testid="sync-dot"
          data-online={online}
          className={clsx(
            "h-2 w-2 rounded-full",
            online ? "bg-emerald-500 shadow-[0_0_8px_rgba(16,185,129,0.6)]" : "bg-red-500 shadow-[0_0_8px_rgba(239,68,68,0.6)]",
          )}
        />
      </div>
      {pending > 0 ? (
        <div className="flex items-center justify-between text-xs">
          <span className="flex items-center gap-2 font-semibold text-slate-600 dark:text-slate-300">
            <RefreshCw data-testid="sync-pending-icon" className={clsx("h-3.5 w-3.5 text-blue-500", online && "animate-spin")} />
            Menunggu
          </span>
          <span className={clsx(pill, "bg-blue-100 text-blue-700 dark:bg-blue-500/20 dark:text-blue-300")}>{pending}</span>
        </div>
      ) : null}
      {failed > 0 ? (
        <div className="flex items-center justify-between text-xs">
          <span className="flex items-center gap-2 font-semibold text-slate-600 dark:text-slate-300">
            <CircleAlert className="h-3.5 w-3.5 text-red-500" />
            Gagal
          </span>
          <span className={clsx(pill, "bg-red-100 text-red-700 dark:bg-red-500/20 dark:text-red-300")}>{failed}</span>
        </div>
      ) : null}
      {!online ? (
        <div className="flex items-center gap-2 text-[11px] text-slate-400">
          <CloudOff className="h-3.5 w-3.5" />
          Mode Offline Aktif
        </div>
      ) : null}
    </section>
  );
}
