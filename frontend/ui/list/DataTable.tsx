import type { ReactNode } from "react";
import clsx from "clsx";

export interface DataTableColumn<T> {
  key: string;
  header: ReactNode;
  /**
   * The column's width as a class ("w-[13%]", "w-24 xl:w-[13%]"); in a fixed-layout table the
   * columns without one share what the others leave.
   */
  width?: string;
  headerClassName?: string;
  cellClassName?: string | ((row: T) => string);
  render: (row: T) => ReactNode;
  /**
   * Keeps the column at the table's right edge while the rest scrolls sideways (a row's buttons). It
   * takes the width of its own content, so scrolled to the end no other column lies under it.
   */
  stickyRight?: boolean;
}

// The sticky column's left edge: two sharp, faint strips, not a blurred shadow, which a window
// painted by the CPU would blur anew on every row at every repaint. In the dark theme the line takes
// the colour of the row dividers one step lighter, so the column reads as apart there too.
const stickyEdge = "shadow-[-1px_0_0_0_rgb(15_23_42/0.10),-3px_0_0_0_rgb(15_23_42/0.03)]";
const stickyCell = clsx(
  "sticky right-0 z-[1] bg-white group-hover:bg-slate-50 dark:bg-slate-900 dark:group-hover:bg-slate-800",
  stickyEdge,
  "dark:shadow-[-1px_0_0_0_rgb(51_65_85/0.7)]",
);
const stickyHead = clsx("sticky right-0 z-[1] bg-slate-50 dark:bg-slate-800", stickyEdge, "dark:shadow-[-1px_0_0_0_rgb(71_85_105/0.7)]");

export interface DataTableProps<T> {
  columns: DataTableColumn<T>[];
  data?: T[];
  /** The row's React key; a row without one (an empty text, or none) is keyed by its place in the list. */
  keyExtractor: (row: T) => string | number;
  emptyState?: ReactNode;
  loading?: boolean;
  isFetching?: boolean;
  className?: string;
  /**
   * Lays the columns out by their widths alone, never by what their cells hold: the table is as wide
   * as its box, so no column is pushed out of sight or under the sticky one, and a long text is cut
   * in its own cell (`CellText`, whole on hover).
   */
  tableFixed?: boolean;
}

/**
 * A cell's text on one line, cut with an ellipsis where the column ends; the whole text shows on
 * hover. The text stands in an inner element of its own, unclipped, which the window's automation
 * (and a screen reader) counts as shown even while its end is cut.
 */
export function CellText({ text, className }: { text: ReactNode; className?: string }) {
  return (
    <span className={clsx("block truncate", className)} title={typeof text === "string" && text ? text : undefined}>
      <span>{text || "-"}</span>
    </span>
  );
}

// The sticky column of a fixed table without a width of its own: two row buttons and the gaps.
const stickyFixedWidth = "w-[5.25rem] xl:w-24";

const PLACEHOLDER_ROWS = 5;

// A fixed-layout table has many columns in the room of its box: narrower gaps until the window is wide,
// so that the columns' widths go to their texts.
const cellPadding = (fixed: boolean) => (fixed ? "px-2 py-4 xl:px-3 2xl:px-6" : "px-6 py-4");

/**
 * A row's key: its own, or for a row without one (an empty text, or none at all) its place in the
 * list, written so that no record id can equal it (an id never begins with a NUL).
 */
function rowKey(key: string | number | null | undefined, index: number): string | number {
  return key === "" || key === null || key === undefined ? `\u0000${index}` : key;
}

export function DataTable<T>({
  columns,
  data = [],
  keyExtractor,
  emptyState,
  loading = false,
  isFetching = false,
  className,
  tableFixed = false,
}: DataTableProps<T>) {
  const placeholder = loading || (isFetching && data.length === 0);
  const refreshing = !placeholder && isFetching && data.length > 0;

  let body: ReactNode;
  if (placeholder) {
    body = Array.from({ length: PLACEHOLDER_ROWS }, (_, i) => (
      <tr key={i} data-testid="placeholder-row" className="animate-pulse">
        {columns.map((c) => (
          <td key={c.key} className="px-6 py-4">
            <div className="h-4 w-3/4 rounded bg-slate-200 dark:bg-slate-800" />
          </td>
        ))}
      </tr>
    ));
  } else if (data.length > 0) {
    body = data.map((row, index) => (
      <tr key={rowKey(keyExtractor(row), index)} className="group hover:bg-slate-50 dark:hover:bg-slate-800/50">
        {columns.map((c) => (
          <td
            key={c.key}
            className={clsx(
              cellPadding(tableFixed),
              c.stickyRight && stickyCell,
              typeof c.cellClassName === "function" ? c.cellClassName(row) : c.cellClassName,
            )}
          >
            {c.render(row)}
          </td>
        ))}
      </tr>
    ));
  } else {
    body = (
      <tr>
        <td colSpan={columns.length} className="h-80 text-center align-middle">
          {emptyState ?? <span className="font-medium text-slate-400">Tidak ada data ditemukan</span>}
        </td>
      </tr>
    );
  }

  return (
    <div
      className={clsx(
        "relative flex min-h-0 flex-col overflow-hidden rounded-2xl border border-slate-200 bg-white shadow-sm dark:border-slate-800 dark:bg-slate-900",
        className,
      )}
    >
      {refreshing ? (
        <div role="progressbar" className="absolute inset-x-0 top-0 z-20 h-0.5 overflow-hidden bg-green-500/20">
          <div className="h-full w-1/3 animate-[datatable-bar_1s_linear_infinite] bg-green-500" />
        </div>
      ) : null}
      <div
        data-table-box
        className={clsx("scrollbar-shown min-h-0 flex-1 overflow-auto transition-opacity duration-200", refreshing && "opacity-60")}
      >
        {/* Laid out by its content unless fixed: no column is narrower than what its cells hold (a
            `width` is a share of the room beyond that), so nothing spills into the next column, and
            the table is as wide as the window allows before it scrolls sideways. */}
        <table className={clsx("w-full whitespace-nowrap text-left", tableFixed && "table-fixed")}>
          {columns.some((c) => c.width) ? (
            <colgroup>
              {columns.map((c) => (
                <col key={c.key} className={c.width ?? (c.stickyRight && tableFixed ? stickyFixedWidth : undefined)} />
              ))}
            </colgroup>
          ) : null}
          <thead className="sticky top-0 z-10 bg-slate-50 text-xs font-semibold uppercase tracking-wider text-slate-500 dark:bg-slate-800 dark:text-slate-400">
            <tr>
              {columns.map((c) => (
                <th
                  key={c.key}
                  className={clsx(
                    cellPadding(tableFixed),
                    c.width ?? (c.stickyRight && (tableFixed ? stickyFixedWidth : "w-px")),
                    c.stickyRight && stickyHead,
                    c.headerClassName,
                  )}
                >
                  {tableFixed ? <CellText text={c.header} /> : c.header}
                </th>
              ))}
            </tr>
          </thead>
          <tbody className="divide-y divide-slate-100 dark:divide-slate-800">{body}</tbody>
        </table>
      </div>
    </div>
  );
}
