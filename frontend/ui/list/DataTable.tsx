import type { CSSProperties, ReactNode } from "react";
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
  /**
   * The row's buttons, shown only while the row is hovered or holds the focus: the column takes no
   * width and its header is for assistive technology alone; the buttons stand over the row's end,
   * at the panel's right edge, on a ground of their own, as wide as they are.
   */
  rowActions?: boolean;
  /**
   * In a fixed-layout table: the width in rem of what the column shows (a date, a figure, a badge,
   * the row's buttons, and its header), so that it always shows whole; its cell padding is added.
   */
  fit?: number;
  /**
   * In a fixed-layout table, for a column that shares the room the others leave (a name, a note): the
   * least width in rem of what it shows. The table is never narrower than its columns' widths at
   * these least widths and scrolls sideways in a narrower box.
   */
  least?: number;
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

// The row's buttons stand in a cell of no width at the row's end, which stays at the panel's right
// edge; at rest they are see-through and let the pointer through to the cells under them, yet the
// keyboard reaches them, and the row's focus shows them as its hover does. Their ground is the
// row's own (a hovered row's, or the panel's for a focused one), so they read over the cells' ends.
const actionsCell = "sticky right-0 z-[1] w-0 p-0";
const actionsOverlay = (fixed: boolean) =>
  clsx(
    "absolute inset-y-0 right-0 flex items-center gap-1 pl-2",
    fixed ? "pr-[calc(var(--cell-x)/2)]" : "pr-6",
    "bg-white group-hover:bg-slate-50 dark:bg-slate-900",
    "dark:group-hover:bg-[color-mix(in_oklab,var(--color-slate-800)_50%,var(--color-slate-900))]",
    stickyEdge,
    "dark:shadow-[-1px_0_0_0_rgb(51_65_85/0.7)]",
    "pointer-events-none opacity-0 transition-opacity",
    "group-hover:pointer-events-auto group-hover:opacity-100 group-focus-within:pointer-events-auto group-focus-within:opacity-100",
    // A row with no button for this user shows no empty ground.
    "[&:not(:has(button,a))]:hidden",
  );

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
 * A cell's text on one line (or on up to two with `lines`, broken between words), cut with an
 * ellipsis where the column ends; the whole text shows on hover. The text stands in an inner element
 * of its own, unclipped, which the window's automation (and a screen reader) counts as shown even
 * while its end is cut.
 */
export function CellText({ text, className, lines = 1 }: { text: ReactNode; className?: string; lines?: 1 | 2 }) {
  return (
    <span
      className={clsx(lines === 2 ? "line-clamp-2 whitespace-normal break-words" : "block truncate", className)}
      title={typeof text === "string" && text ? text : undefined}
    >
      <span>{text || "-"}</span>
    </span>
  );
}

const PLACEHOLDER_ROWS = 5;

// A fixed-layout table has many columns in the room of its box: narrow gaps until the window is
// wide (up to 1440 px, where a list of seven columns stands whole in its panel), so that the
// columns' widths go to their texts. A cell's two gaps together are --cell-x, which the columns'
// widths and the table's least width count in.
const fixedGaps = "[--cell-x:1rem] min-[90rem]:[--cell-x:1.5rem] 2xl:[--cell-x:2rem]";
const cellPadding = (fixed: boolean) => (fixed ? "px-[calc(var(--cell-x)/2)] py-4" : "px-6 py-4");

// A fitted column's text runs a fraction of a pixel past its width in rem (a header's letter spacing,
// the font's own widths), which already ends it in an ellipsis: each gets this much more.
const FIT_SLACK = 0.125;

const columnFit = <T,>(c: DataTableColumn<T>) => {
  return c.fit === undefined ? undefined : c.fit + FIT_SLACK;
};

/**
 * The widths of a fixed table's columns and its own least width: each column that fits its content
 * is that wide, the others share the rest alike, each at least the largest of their least widths.
 */
function fixedWidths<T>(columns: DataTableColumn<T>[]): { table?: CSSProperties; cols: (CSSProperties | undefined)[] } {
  const fits = columns.map(columnFit);
  const shared = columns.filter((c, i) => fits[i] === undefined && !c.rowActions);
  const least = Math.max(0, ...shared.map((c) => c.least ?? 0));
  const fixed = fits.reduce<number>((sum, f) => sum + (f ?? 0), 0);
  const cols = columns.map((c, i) => {
    if (c.rowActions) return { width: "0" };
    const f = fits[i];
    return f === undefined ? undefined : { width: `calc(${f}rem + var(--cell-x))` };
  });
  const spaced = columns.filter((c) => !c.rowActions).length;
  if (!fits.some((f) => f !== undefined) && least === 0) return { cols };
  return { table: { minWidth: `calc(${fixed + least * shared.length}rem + ${spaced} * var(--cell-x))` }, cols };
}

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
  const widths = tableFixed ? fixedWidths(columns) : { cols: [] };
  const refreshing = !placeholder && isFetching && data.length > 0;

  let body: ReactNode;
  if (placeholder) {
    body = Array.from({ length: PLACEHOLDER_ROWS }, (_, i) => (
      <tr key={i} data-testid="placeholder-row" className="animate-pulse">
        {columns.map((c) =>
          c.rowActions ? (
            <td key={c.key} className="p-0" />
          ) : (
            <td key={c.key} className={cellPadding(tableFixed)}>
              <div className="h-4 w-3/4 rounded bg-slate-200 dark:bg-slate-800" />
            </td>
          ),
        )}
      </tr>
    ));
  } else if (data.length > 0) {
    body = data.map((row, index) => (
      <tr key={rowKey(keyExtractor(row), index)} className="group hover:bg-slate-50 dark:hover:bg-slate-800/50">
        {columns.map((c) =>
          c.rowActions ? (
            <td key={c.key} className={actionsCell}>
              <div className={actionsOverlay(tableFixed)}>{c.render(row)}</div>
            </td>
          ) : (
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
          ),
        )}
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
        className={clsx(
          "scrollbar-shown scroll-shade-x min-h-0 flex-1 overflow-auto transition-opacity duration-200",
          refreshing && "opacity-60",
        )}
      >
        {/* Laid out by its content unless fixed: no column is narrower than what its cells hold (a
            `width` is a share of the room beyond that), so nothing spills into the next column, and
            the table is as wide as the window allows before it scrolls sideways. A fixed table is as
            wide as its box, but never narrower than its columns' least widths. */}
        <table className={clsx("w-full whitespace-nowrap text-left", tableFixed && ["table-fixed", fixedGaps])} style={widths.table}>
          {columns.some((c, i) => c.width || widths.cols[i]) ? (
            <colgroup>
              {columns.map((c, i) => (
                <col key={c.key} className={widths.cols[i] ? undefined : c.width} style={widths.cols[i]} />
              ))}
            </colgroup>
          ) : null}
          <thead className="sticky top-0 z-10 bg-slate-50 text-xs font-semibold uppercase tracking-wider text-slate-500 dark:bg-slate-800 dark:text-slate-400">
            <tr>
              {columns.map((c) =>
                c.rowActions ? (
                  <th key={c.key} className={actionsCell}>
                    <span className="sr-only">{c.header}</span>
                  </th>
                ) : (
                  <th
                    key={c.key}
                    className={clsx(
                      cellPadding(tableFixed),
                      tableFixed ? undefined : (c.width ?? (c.stickyRight && "w-px")),
                      c.stickyRight && stickyHead,
                      c.headerClassName,
                    )}
                  >
                    {tableFixed ? <CellText text={c.header} /> : c.header}
                  </th>
                ),
              )}
            </tr>
          </thead>
          <tbody className="divide-y divide-slate-100 dark:divide-slate-800">{body}</tbody>
        </table>
      </div>
    </div>
  );
}
