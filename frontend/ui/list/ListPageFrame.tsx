import type { ReactNode } from "react";
import { useDates } from "../dates/useDates";
import { PageHeader } from "./PageHeader";

export interface ListPageFrameProps {
  title: string;
  description: string;
  /** The header's right-hand end; today's two dates by default. */
  headerRight?: ReactNode;
  /** Shown between the header and the table, usually a `FilterBar`. */
  filterBar?: ReactNode;
  /** Shown between the header and the filter bar, e.g. figure cards. */
  summary?: ReactNode;
  /** The table and its pager. */
  children: ReactNode;
  /** Drawers and confirmations, mounted always. */
  overlays?: ReactNode;
}

/** The dates of today as a list page's header shows them at its right. */
export function HeaderDates() {
  const { masehiDateStr, hijriDate } = useDates();
  return (
    <div className="whitespace-nowrap text-right">
      <p className="text-sm font-bold text-slate-700 dark:text-slate-200">{masehiDateStr}</p>
      <p className="text-xs text-slate-500 dark:text-slate-400">{hijriDate}</p>
    </div>
  );
}

/**
 * The body of a list page inside the signed-in frame: the header with today's two dates, the filter
 * bar and the table area, which takes the remaining height and scrolls on its own.
 */
export function ListPageFrame({ title, description, headerRight, filterBar, summary, children, overlays }: ListPageFrameProps) {
  return (
    <>
      {/* The page keeps the height of its parts, so in a low window it scrolls as a whole and its
          end, with the room below it, can be reached. The scroll box of a table that fills the
          area (flex-1) counts for no height of its own (contain: size): the area is as high as the
          least height of its table and pager, and the rows scroll inside it. A table sized by its
          rows keeps their height. */}
      <div className="flex flex-1 flex-col gap-4">
        <PageHeader title={title} description={description}>
          {headerRight ?? <HeaderDates />}
        </PageHeader>
        {summary}
        {filterBar}
        <div className="flex min-h-[400px] flex-1 flex-col [&_.flex-1>[data-table-box]]:[contain:size]">{children}</div>
      </div>
      {overlays}
    </>
  );
}
