import { useEffect, useState } from "react";
import { invokeCommand, listenEvent, type UnlistenFn } from "../../lib/host";

export interface SyncStatus {
  pending: number;
  failed: number;
}

export const SYNC_REFRESH_MS = 30_000;

// Before the database is open the host answers "... not found in pool": that is a start-up moment,
// not a fault worth a console line.
function isPoolNotReady(reason: unknown): boolean {
  return String(reason).includes("not found in pool");
}

function isSyncStatus(value: unknown): value is SyncStatus {
  return typeof value === "object" && value !== null;
}

/** The counts of the host's offline queue, read at mount, on every queue or network report and every 30 s. */
export function useSyncStatus(): SyncStatus {
  const [status, setStatus] = useState<SyncStatus>({ pending: 0, failed: 0 });

  useEffect(() => {
    let active = true;
    const refresh = () => {
      invokeCommand<SyncStatus>("get_sync_status")
        .then((reply) => {
          // A reply that is no object keeps the last counts instead of breaking the frame.
          if (active && isSyncStatus(reply)) setStatus(reply);
        })
        .catch((err: unknown) => {
          if (!isPoolNotReady(err)) console.error("Sync status error:", err);
        });
    };

    refresh();
    const subscriptions: Array<Promise<UnlistenFn | null>> = ["sync-status-changed", "network-status"].map((event) =>
      listenEvent(event, refresh).catch((err: unknown) => {
        console.error(`Listening for ${event} failed`, err);
        return null;
      }),
    );
    const timer = setInterval(refresh, SYNC_REFRESH_MS);

    return () => {
      active = false;
      clearInterval(timer);
      for (const sub of subscriptions) void sub.then((fn) => fn?.()).catch(() => {});
    };
  }, []);

  return status;
}
