// What the four zakat list pages share: the directories' filter bar and the entries' columns.
import type { ReactNode } from "react";
import { ArrowUpDown, Plus, SlidersHorizontal, Trash2, Upload } from "lucide-react";
import { BarButton, BarDivider, CellText, FilterBar, RowAction, actionsColumn, formatRupiah, type DataTableColumn } from "../../../ui";
import { useCanManageDirectory } from "./access";
import { CategoryBadge } from "./fields";
import { entryDate, nextOrder, nextSort, orderShows, sortShows } from "./rules";

export interface DirectoryBarProps {
  searchPlaceholder: string;
  localSearch: string;
  onSearchChange: (text: string) => void;
  sort: string;
  order: string;
  /** Writes a new sort or order into the address. */
  onChange: (changes: { sort: string } | { order: string }) => void;
  onImport: () => void;
  /** The import runs: its button waits. */
  importing: boolean;
  addLabel: string;
  onAdd: () => void;
}

/** The payers' and recipients' bar: search, the name sort, the date order and, for the staff, the import and the new entry. */
export function DirectoryBar({
  searchPlaceholder,
  localSearch,
  onSearchChange,
  sort,
  order,
  onChange,
  onImport,
  importing,
  addLabel,
  onAdd,
}: DirectoryBarProps) {
  const canManage = useCanManageDirectory();
  return (
    <FilterBar searchPlaceholder={searchPlaceholder} searchValue={localSearch} onSearchChange={onSearchChange}>
      <BarButton icon={ArrowUpDown} onClick={() => onChange({ sort: nextSort(sort) })}>
        {sortShows(sort)}
      </BarButton>
      <BarButton icon={SlidersHorizontal} onClick={() => onChange({ order: nextOrder(order) })}>
        {orderShows(order)}
      </BarButton>
      {canManage ? (
        <>
          <BarDivider />
          <BarButton icon={Upload} onClick={onImport} disabled={importing}>
            {importing ? "Mengimport..." : "Import Excel"}
          </BarButton>
          <BarButton icon={Plus} primary onClick={onAdd}>
            {addLabel}
          </BarButton>
        </>
      ) : null}
    </FilterBar>
  );
}

interface ZakatEntryRow {
  id: string;
  effective_date: string | null;
  transaction_no: string | null;
  category: string | null;
  amount: number | null;
}

/** The columns of a receipt or distribution table: when, who, the zakat type, the amount and the delete button. */
export function entryColumns<T extends ZakatEntryRow>(
  nameHeader: string,
  name: (row: T) => ReactNode,
  amountColour: string,
  onDelete: (id: string) => void,
): DataTableColumn<T>[] {
  return [
    {
      key: "waktu",
      header: "Waktu & Transaksi",
      fit: 8.75,
      render: (r) => (
        <div>
          <p className="font-bold uppercase text-slate-900 dark:text-slate-100">{entryDate(r.effective_date)}</p>
          <p className="text-xs uppercase text-slate-400">{r.transaction_no}</p>
        </div>
      ),
    },
    {
      key: "nama",
      header: nameHeader,
      least: 10,
      render: (r) => <CellText lines={2} className="font-bold" text={name(r)} />,
    },
    { key: "jenis", header: "Jenis Zakat", fit: 5.75, render: (r) => <CategoryBadge category={r.category} /> },
    {
      key: "nominal",
      header: "Nominal",
      fit: 8.25,
      headerClassName: "text-right",
      cellClassName: `text-right font-bold ${amountColour}`,
      render: (r) => formatRupiah(r.amount),
    },
    actionsColumn((r) => <RowAction icon={Trash2} label="Hapus Catatan" danger onClick={() => onDelete(r.id)} />),
  ];
}
