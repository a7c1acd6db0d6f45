import { lazy, Suspense, useState } from "react";
import { Minus, Square, X } from "lucide-react";
import { useAuth } from "../../lib/auth/AuthContext";
import { closeWindow, minimizeWindow, toggleMaximizeWindow, windowDragRegion } from "../../lib/host";

const button =
  "flex h-8 w-11 items-center justify-center rounded-lg text-slate-500 hover:bg-slate-100 dark:text-slate-400 dark:hover:bg-slate-800";

// The question is asked only while somebody is signed in, so the sign-in screen does not load
// the dialog's code; it is fetched when a user appears, well before anyone can press Close.
const ConfirmModal = lazy(() => import("../../ui/forms/ConfirmModal").then((m) => ({ default: m.ConfirmModal })));

/**
 * The room of the window buttons at the title bar's right end, as a width and as the inset that a
 * bar laid over the title bar (the offline notice) keeps clear of, so the buttons stay in sight and
 * under the pointer.
 */
export const windowControls = { width: "w-[148px]", clearOf: "right-[148px]" } as const;

export const CLOSE_QUESTION = "Apakah Anda yakin ingin menutup aplikasi Sorvek Desktop? Data yang sedang diproses mungkin tidak tersimpan.";

/**
 * The window's own title bar: it carries the drag region and the window buttons of the
 * undecorated window. Closing asks first while somebody is signed in; the host's close handler
 * then signs the session out, whichever way the close request came.
 */
export function TitleBar() {
  const { user } = useAuth();
  const [confirming, setConfirming] = useState(false);

  function close() {
    // On failure the window stays, and so does the question if it was open.
    closeWindow().catch((e: unknown) => window.alert(`Error menutup window: ${String(e)}`));
  }

  return (
    <div className="fixed inset-x-0 top-0 z-[100] flex h-11 select-none items-center border-b border-slate-200 bg-white transition-colors duration-300 dark:border-slate-800 dark:bg-slate-900">
      <div {...windowDragRegion} data-testid="drag-brand" className="flex h-full flex-1 items-center gap-3 pl-5">
        <span className="pointer-events-none flex h-5 w-5 items-center justify-center rounded-md bg-emerald-600">
          <span className="h-2 w-2 rounded-sm bg-white" />
        </span>
        <span className="pointer-events-none text-[13px] font-bold">Sorvek</span>
        <span className="pointer-events-none h-4 w-px bg-slate-200 dark:bg-slate-700" />
        <span className="pointer-events-none text-[11px] font-medium text-slate-400">Sistem Manajemen Masjid</span>
      </div>
      <div {...windowDragRegion} data-testid="drag-middle" className="h-full flex-1" />
      <div className={`flex shrink-0 items-center justify-end gap-1 pr-1.5 ${windowControls.width}`}>
        <button type="button" title="Minimize" className={button} onClick={() => minimizeWindow().catch((e: unknown) => console.error(e))}>
          <Minus className="h-4 w-4" strokeWidth={2.5} />
        </button>
        <button
          type="button"
          title="Maximize"
          className={button}
          onClick={() => toggleMaximizeWindow().catch((e: unknown) => console.error(e))}
        >
          <Square className="h-[13px] w-[13px]" strokeWidth={2.5} />
        </button>
        <button
          type="button"
          title="Close"
          className={`${button} hover:bg-red-500 hover:text-white dark:hover:bg-red-500`}
          onClick={() => (user ? setConfirming(true) : close())}
        >
          <X className="h-4 w-4" strokeWidth={2.5} />
        </button>
      </div>
      {user && (
        <Suspense fallback={null}>
          <ConfirmModal isOpen={confirming} onClose={() => setConfirming(false)} onConfirm={close} title="Tutup Aplikasi?" variant="danger">
            {CLOSE_QUESTION}
          </ConfirmModal>
        </Suspense>
      )}
    </div>
  );
}
