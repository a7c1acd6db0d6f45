import type { ReactNode } from "react";
import { Pen, Trash2, type LucideIcon } from "lucide-react";
import clsx from "clsx";
import type { DataTableColumn } from "./DataTable";

export interface RowActionProps {
  icon: LucideIcon;
  label: string;
  onClick: () => void;
  danger?: boolean;
}

/** A row's action, in the row's "Aksi" column, which shows it while the row is hovered or holds the focus. */
export function RowAction({ icon: Icon, label, onClick, danger = false }: RowActionProps) {
  return (
    <button
      type="button"
      title={label}
      aria-label={label}
      onClick={onClick}
      className={clsx(
        "rounded-xl p-2 transition",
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

/**
 * A table's last column, "Aksi": the row's actions, shown over the row's end at the panel's right
 * edge while the row is hovered or holds the focus; at rest it takes no room.
 */
export function actionsColumn<T>(actions: (row: T) => ReactNode): DataTableColumn<T> {
  return {
    key: "aksi",
    header: "Aksi",
    rowActions: true,
    render: (row) => <RowActions>{actions(row)}</RowActions>,
  };
}

/**
 * The "Aksi" column of a list whose rows are edited and deleted: a pen and a bin named by `labels`;
 * without `onDelete` no bin is shown.
 */
export function editDeleteColumn<T extends { id: string }>(
  labels: readonly [edit: string, remove: string],
  onEdit: (row: T) => void,
  onDelete?: (id: string) => void,
): DataTableColumn<T> {
  return actionsColumn((row) => (
    <>
      <RowAction icon={Pen} label={labels[0]} onClick={() => onEdit(row)} />
      {onDelete ? <RowAction icon={Trash2} label={labels[1]} danger onClick={() => onDelete(row.id)} /> : null}
    </>
  ));
}
