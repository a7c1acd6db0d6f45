import { useEffect, useEffectEvent } from "react";
import { DataTable, type DataTableProps } from "./DataTable";
import { Pagination } from "./Pagination";
import { EMPTY_META, type PageMeta } from "./pageMeta";
import { LoadingPanel } from "./States";

export interface PagedTableProps<T> extends DataTableProps<T> {
  meta?: PageMeta;
  onPageChange: (page: number) => void;
  /** While the first answer loads, one panel stands in for the whole table instead of placeholder rows. */
  loadingPanel?: boolean;
  /** The pager is shown also for an empty list of one page. */
  alwaysShown?: boolean;
  /** The page the pager's arrows step from, when it is not the shown one. */
  stepFrom?: number;
}

/**
 * A list page's table and its pager under it. A page that the answer puts past the last one (its
 * rows deleted here or elsewhere) goes to the last page there is, through `onPageChange`.
 */
export function PagedTable<T>({
  meta = EMPTY_META,
  onPageChange,
  loadingPanel = false,
  alwaysShown,
  stepFrom,
  loading = false,
  // A list's table fills the page's remaining height, and is at least 400 px high.
  className = "min-h-[400px] flex-1",
  ...table
}: PagedTableProps<T>) {
  const { current_page: current, last_page: last } = meta;
  // Only a settled answer counts: while the next one loads the rows shown may be the previous key's.
  const settled = !loading && !table.isFetching;
  // The page's handler is a new function at every render; the answer alone decides when to move.
  const moveTo = useEffectEvent((page: number) => onPageChange(page));
  useEffect(() => {
    if (settled && last >= 1 && current > last) moveTo(last);
  }, [settled, current, last]);
  return (
    <>
      {loadingPanel && loading ? <LoadingPanel /> : <DataTable {...table} className={className} loading={loadingPanel ? false : loading} />}
      <Pagination
        currentPage={meta.current_page}
        lastPage={meta.last_page}
        total={meta.total}
        alwaysShown={alwaysShown}
        stepFrom={stepFrom}
        onPageChange={onPageChange}
      />
    </>
  );
}
