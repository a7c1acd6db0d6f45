import { AnimatePresence, motion } from "motion/react";
import { ChevronLeft, ChevronRight } from "lucide-react";
import clsx from "clsx";
import { onMotionFrame } from "../motion/frames";

export interface PaginationProps {
  currentPage: number;
  lastPage: number;
  total: number;
  onPageChange: (page: number) => void;
  className?: string;
  /** Shown also for an empty list of one page. */
  alwaysShown?: boolean;
  /**
   * The page the arrows step from, when it is not the shown one (a page number in the address that
   * the reply did not confirm); a step beyond the first or the last page does nothing.
   */
  stepFrom?: number;
}

export function pageWindow(currentPage: number, lastPage: number): number[] {
  const pages: number[] = [];
  for (let p = currentPage - 1; p <= currentPage + 1; p++) if (p >= 1 && p <= lastPage) pages.push(p);
  return pages;
}

const arrow =
  "flex h-8 w-8 items-center justify-center rounded-lg border border-slate-200 bg-white hover:bg-slate-50 disabled:cursor-not-allowed disabled:opacity-40 dark:border-slate-700 dark:bg-slate-900 dark:hover:bg-slate-800";

export function Pagination({ currentPage, lastPage, total, onPageChange, className, alwaysShown = false, stepFrom }: PaginationProps) {
  if (!alwaysShown && lastPage <= 1 && total === 0) return null;
  const step = (delta: number) => {
    const from = stepFrom !== undefined && Number.isFinite(stepFrom) ? stepFrom : currentPage;
    const target = from + delta;
    if (target >= 1 && target <= lastPage) onPageChange(target);
  };
  return (
    <div
      className={clsx(
        "mt-2 flex items-center justify-between rounded-2xl border border-slate-200 bg-white px-4 py-3 text-sm text-slate-600 dark:border-slate-800 dark:bg-slate-900 dark:text-slate-400",
        className,
      )}
    >
      <p data-testid="pager-text">
        <b>{total}</b> data · Halaman <b>{currentPage}</b> dari <b>{lastPage}</b>
      </p>
      <div className="flex items-center gap-1">
        <button type="button" aria-label="Sebelumnya" className={arrow} disabled={currentPage <= 1} onClick={() => step(-1)}>
          <ChevronLeft className="h-4 w-4" />
        </button>
        <AnimatePresence mode="popLayout" initial={false}>
          {pageWindow(currentPage, lastPage).map((p) => (
            <motion.button
              key={p}
              layout
              type="button"
              initial={{ opacity: 0, scale: 0.8 }}
              animate={{ opacity: 1, scale: 1 }}
              exit={{ opacity: 0, scale: 0.8 }}
              transition={{ duration: 0.2 }}
              onUpdate={onMotionFrame}
              aria-current={p === currentPage ? "page" : undefined}
              onClick={() => {
                if (p !== currentPage) onPageChange(p);
              }}
              className={clsx(
                "h-8 w-8 rounded-lg text-sm font-bold",
                p === currentPage
                  ? "cursor-default bg-emerald-600 text-white"
                  : "border border-slate-200 bg-white hover:bg-slate-50 dark:border-slate-700 dark:bg-slate-900 dark:hover:bg-slate-800",
              )}
            >
              {p}
            </motion.button>
          ))}
        </AnimatePresence>
        <button type="button" aria-label="Berikutnya" className={arrow} disabled={currentPage >= lastPage} onClick={() => step(1)}>
          <ChevronRight className="h-4 w-4" />
        </button>
      </div>
    </div>
  );
}
