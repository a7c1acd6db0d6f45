// What the four zakat pages share: the page frame, the drawer frame, the delete confirmation,
// the row buttons and the pager of the pages that keep their own.
import { useCallback, useRef, useState, type FormEvent, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { AnimatePresence, motion } from "motion/react";
import { ChevronLeft, ChevronRight, type LucideIcon } from "lucide-react";
import clsx from "clsx";
import { AppLayout } from "../../shell/layout/AppLayout";
import { useNetworkStatus } from "../../shell/status/useNetworkStatus";
import { ConfirmModal, FormActions, PageHeader, pageWindow, useDates } from "../../ui";
import type { PageMeta } from "./types";

export interface ZakatPageFrameProps {
  layoutTitle: string;
  title: string;
  description: string;
  filterBar: ReactNode;
  /** The table and its pager. */
  children: ReactNode;
  /** The drawer and the confirmation, mounted always. */
  overlays?: ReactNode;
}

export function ZakatPageFrame({ layoutTitle, title, description, filterBar, children, overlays }: ZakatPageFrameProps) {
  const { masehiDateStr, hijriDate } = useDates();
  return (
    <AppLayout title={layoutTitle}>
      <div className="flex min-h-0 flex-1 flex-col gap-4">
        <PageHeader title={title} description={description}>
          <div className="text-right">
            <p className="text-sm font-bold text-slate-700 dark:text-slate-200">{masehiDateStr}</p>
            <p className="text-xs text-slate-500 dark:text-slate-400">{hijriDate}</p>
          </div>
        </PageHeader>
        {filterBar}
        <div className="flex min-h-[400px] flex-1 flex-col">{children}</div>
      </div>
      {overlays}
    </AppLayout>
  );
}

/** A toggle or action button of the filter bar. */
export function BarButton({
  icon: Icon,
  children,
  onClick,
  disabled,
  primary = false,
}: {
  icon: LucideIcon;
  children: ReactNode;
  onClick: () => void;
  disabled?: boolean;
  primary?: boolean;
}) {
  return (
    <button
      type="button"
      onClick={onClick}
      disabled={disabled}
      className={clsx(
        "inline-flex items-center gap-2 rounded-2xl px-4 py-2.5 text-sm font-bold transition disabled:cursor-not-allowed disabled:opacity-60",
        primary
          ? "bg-emerald-600 text-white shadow-sm hover:bg-emerald-700"
          : "border border-slate-200 bg-white text-slate-700 hover:bg-slate-50 dark:border-slate-700 dark:bg-slate-900 dark:text-slate-200",
      )}
    >
      <Icon className="h-4 w-4" />
      {children}
    </button>
  );
}

export function BarDivider() {
  return <span aria-hidden className="mx-1 h-8 w-px bg-slate-200 dark:bg-slate-700" />;
}

/** A row's action, shown while the pointer is over the row (or the button has the focus). */
export function RowAction({ icon: Icon, label, onClick, danger = false }: { icon: LucideIcon; label: string; onClick: () => void; danger?: boolean }) {
  return (
    <button
      type="button"
      title={label}
      aria-label={label}
      onClick={onClick}
      className={clsx(
        "rounded-xl p-2 opacity-0 transition group-hover:opacity-100 focus:opacity-100",
        danger ? "text-red-500 hover:bg-red-50 dark:hover:bg-red-500/10" : "text-slate-500 hover:bg-slate-100 dark:hover:bg-slate-800",
      )}
    >
      <Icon className="h-4 w-4" />
    </button>
  );
}

export function RowActions({ children }: { children: ReactNode }) {
  return <div className="flex items-center justify-end gap-1">{children}</div>;
}

/** The white panel that stands in for a table while its first load runs. */
export function LoadingPanel() {
  return (
    <div className="flex min-h-[400px] flex-1 items-center justify-center rounded-2xl border border-slate-200 bg-white dark:border-slate-800 dark:bg-slate-900">
      <p className="animate-pulse text-sm font-bold text-slate-400">Memuat Data...</p>
    </div>
  );
}

/** The empty row of the pages that keep their own table. */
export function EmptyRow({ icon: Icon, title, text }: { icon: LucideIcon; title: string; text: string }) {
  return (
    <div className="flex flex-col items-center justify-center gap-3 py-14 text-center whitespace-normal">
      <span className="flex h-16 w-16 items-center justify-center rounded-full bg-slate-50 dark:bg-slate-800">
        <Icon className="h-8 w-8 text-slate-300" />
      </span>
      <h3 className="text-sm font-bold text-slate-700 dark:text-slate-300">{title}</h3>
      <p className="max-w-sm text-sm text-slate-500">{text}</p>
    </div>
  );
}

/**
 * The pager of the recipient and distribution pages: always shown, and stepping from the address's
 * page within 1 and the last page.
 */
export function DirectoryPager({ meta, urlPage, onPage }: { meta: PageMeta; urlPage: string; onPage: (page: number) => void }) {
  const { current_page: current, last_page: last, total } = meta;
  const step = (delta: number) => {
    const from = Number.parseInt(urlPage, 10);
    const target = (Number.isFinite(from) ? from : 1) + delta;
    if (target >= 1 && target <= last) onPage(target);
  };
  const arrow =
    "flex h-8 w-8 items-center justify-center rounded-lg border border-slate-200 bg-white hover:bg-slate-50 disabled:cursor-not-allowed disabled:opacity-40 dark:border-slate-700 dark:bg-slate-900";
  return (
    <div className="mt-2 flex items-center justify-between rounded-2xl border border-slate-200 bg-white px-4 py-3 text-sm text-slate-600 dark:border-slate-800 dark:bg-slate-900 dark:text-slate-400">
      <p data-testid="pager-text">
        <b>{total}</b> data · Halaman <b>{current}</b> dari <b>{last}</b>
      </p>
      <div className="flex items-center gap-1">
        <button type="button" aria-label="Sebelumnya" className={arrow} disabled={current <= 1} onClick={() => step(-1)}>
          <ChevronLeft className="h-4 w-4" />
        </button>
        <AnimatePresence mode="popLayout" initial={false}>
          {pageWindow(current, last).map((p) => (
            <motion.button
              key={p}
              type="button"
              initial={{ opacity: 0, scale: 0.8 }}
              animate={{ opacity: 1, scale: 1 }}
              exit={{ opacity: 0, scale: 0.8 }}
              transition={{ duration: 0.2 }}
              aria-current={p === current ? "page" : undefined}
              onClick={() => {
                if (p !== current) onPage(p);
              }}
              className={clsx(
                "h-8 w-8 rounded-lg text-sm font-bold",
                p === current
                  ? "cursor-default bg-emerald-600 text-white"
                  : "border border-slate-200 bg-white hover:bg-slate-50 dark:border-slate-700 dark:bg-slate-900",
              )}
            >
              {p}
            </motion.button>
          ))}
        </AnimatePresence>
        <button type="button" aria-label="Berikutnya" className={arrow} disabled={current >= last} onClick={() => step(1)}>
          <ChevronRight className="h-4 w-4" />
        </button>
      </div>
    </div>
  );
}

export interface ZakatDrawerProps {
  isOpen: boolean;
  onClose: () => void;
  title: string;
  formId: string;
  saveText: string;
  saving: boolean;
  /** The drawer's own reasons to refuse saving; saving and being offline always refuse. */
  submitDisabled?: boolean;
  onSubmit: (e: FormEvent<HTMLFormElement>) => void;
  children: ReactNode;
}

export function ZakatDrawer({ isOpen, onClose, title, formId, saveText, saving, submitDisabled = false, onSubmit, children }: ZakatDrawerProps) {
  const online = useNetworkStatus();
  // Drawn at the document's root: the page transition's transform would otherwise become the
  // containing block of the fixed panel.
  return createPortal(
    <AnimatePresence>
      {isOpen ? (
        <div key="drawer" className="fixed inset-0 z-50">
          <motion.div
            data-testid="drawer-overlay"
            className="absolute inset-0 bg-black/30 backdrop-blur-sm"
            initial={{ opacity: 0 }}
            animate={{ opacity: 1 }}
            exit={{ opacity: 0 }}
            onClick={onClose}
          />
          <motion.aside
            role="dialog"
            aria-modal="true"
            aria-label={title}
            data-testid={`${formId}-drawer`}
            className="absolute bottom-4 right-0 top-12 flex w-[35rem] max-w-full flex-col rounded-l-3xl bg-white shadow-2xl dark:bg-slate-900"
            initial={{ x: "100%" }}
            animate={{ x: 0 }}
            exit={{ x: "100%" }}
            transition={{ duration: 0.3, ease: "easeOut" }}
          >
            <div className="flex items-center gap-3 border-b border-slate-100 px-6 py-4 dark:border-slate-800">
              <button
                type="button"
                aria-label="Tutup"
                onClick={onClose}
                className="flex h-9 w-9 items-center justify-center rounded-full border border-slate-200 text-slate-500 hover:bg-slate-50 dark:border-slate-700"
              >
                <ChevronLeft className="h-4 w-4" />
              </button>
              <h2 className="text-lg font-bold text-slate-900 dark:text-slate-100">{title}</h2>
            </div>
            <div className="min-h-0 flex-1 overflow-y-auto px-6 py-5">
              <form id={formId} onSubmit={onSubmit} className="flex flex-col gap-4" noValidate>
                {children}
              </form>
            </div>
            <div className="border-t border-slate-100 px-6 pb-5 dark:border-slate-800">
              <FormActions
                layout="full-width"
                formId={formId}
                onCancel={onClose}
                submitText={saveText}
                processing={saving}
                submitDisabled={!online || submitDisabled}
              />
            </div>
          </motion.aside>
        </div>
      ) : null}
    </AnimatePresence>,
    document.body,
  );
}

/**
 * The id waiting for delete confirmation, and the run of the delete. While it runs the dialog shows
 * its progress and ignores a second press, so one confirmation sends one delete.
 */
export function useDeleteConfirm(remove: (id: string) => Promise<unknown>) {
  const [pendingId, setPendingId] = useState<string | null>(null);
  const [deleting, setDeleting] = useState(false);
  const running = useRef(false);

  const confirm = useCallback(async () => {
    if (pendingId === null || running.current) return;
    running.current = true;
    setDeleting(true);
    try {
      await remove(pendingId);
      setPendingId(null);
    } catch {
      // The write's own notice has told the user; the dialog stays open for another try or "Batal".
    } finally {
      running.current = false;
      setDeleting(false);
    }
  }, [pendingId, remove]);

  const cancel = useCallback(() => {
    if (!running.current) setPendingId(null);
  }, []);

  return { pendingId, ask: setPendingId, confirm, cancel, deleting };
}

export function DeleteConfirm({
  state,
  title,
  body,
}: {
  state: ReturnType<typeof useDeleteConfirm>;
  title: string;
  body: string;
}) {
  return (
    <ConfirmModal
      isOpen={state.pendingId !== null}
      onClose={state.cancel}
      onConfirm={() => void state.confirm()}
      title={title}
      variant="danger"
      isLoading={state.deleting}
    >
      {body}
    </ConfirmModal>
  );
}
