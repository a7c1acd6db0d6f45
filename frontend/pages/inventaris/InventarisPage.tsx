import { Menu, MenuButton, MenuItem, MenuItems } from "@headlessui/react";
import { ChevronDown, Filter, Info, Plus } from "lucide-react";
import clsx from "clsx";
import {
  BarButton,
  CellText,
  EmptyState,
  FilterBar,
  RecordListPage,
  editDeleteColumn,
  useListFilters,
  useRecordListPage,
  type DataTableColumn,
} from "../../ui";
import { useInventarisList, useInventarisMutations } from "./hooks";
import { InventarisFormDrawer } from "./InventarisFormDrawer";
import { CONDITION_FILTERS, conditionFilterLabel, conditionLabel } from "./rules";
import type { InventoryItem } from "./types";

const CONDITION_TONES: Record<string, string> = {
  baik: "border-emerald-200 bg-emerald-50 text-emerald-700 dark:border-emerald-500/30 dark:bg-emerald-500/10 dark:text-emerald-400",
  rusak_ringan: "border-amber-200 bg-amber-50 text-amber-700 dark:border-amber-500/30 dark:bg-amber-500/10 dark:text-amber-400",
  rusak_berat: "border-red-200 bg-red-50 text-red-700 dark:border-red-500/30 dark:bg-red-500/10 dark:text-red-400",
};

function ConditionFilter({ value, onChange }: { value: string; onChange: (value: string) => void }) {
  return (
    <Menu as="div" className="relative">
      {({ open }) => (
        <>
          {/* As wide as its label, at least as wide as the bar's other fields: a label is never cut. */}
          <MenuButton className="flex w-full items-center gap-2 rounded-2xl border border-slate-200 bg-white px-4 py-2.5 text-sm font-bold text-slate-700 md:w-auto md:min-w-[180px] dark:border-slate-700 dark:bg-slate-900 dark:text-slate-200">
            <Filter className="h-4 w-4 shrink-0" />
            <span className="flex-1 whitespace-nowrap text-left">{conditionFilterLabel(value)}</span>
            <ChevronDown className={clsx("h-4 w-4 shrink-0 transition-transform", open && "rotate-180")} />
          </MenuButton>
          <MenuItems
            modal={false}
            transition
            className="absolute left-0 top-full z-40 mt-2 w-[200px] rounded-2xl border border-slate-200 bg-white p-1 shadow-xl transition duration-150 ease-out focus:outline-none data-[closed]:translate-y-2.5 data-[closed]:opacity-0 dark:border-slate-700 dark:bg-slate-900"
          >
            {CONDITION_FILTERS.map((o) => (
              <MenuItem key={o.value}>
                <button
                  type="button"
                  onClick={() => onChange(o.value)}
                  className={clsx(
                    "block w-full rounded-xl px-3 py-2 text-left text-sm data-[focus]:bg-slate-100 dark:data-[focus]:bg-slate-800",
                    o.value === value ? "font-bold text-emerald-600" : "text-slate-700 dark:text-slate-200",
                  )}
                >
                  {o.label}
                </button>
              </MenuItem>
            ))}
          </MenuItems>
        </>
      )}
    </Menu>
  );
}

export function InventarisPage() {
  const { searchParams, applyFilters, search, localSearch, handleSearchChange } = useListFilters();
  const condition = searchParams.get("condition") ?? "semua";
  const list = useInventarisList(searchParams.toString());
  const { remove } = useInventarisMutations();
  const records = useRecordListPage<InventoryItem>((id) => remove.mutateAsync(id));
  const { drawer, deletion } = records;

  const columns: DataTableColumn<InventoryItem>[] = [
    {
      key: "item_code",
      header: "Kode",
      fit: 5.75,
      render: (i) =>
        i.item_code ? (
          <span className="rounded-lg border border-slate-200 px-2 py-1 font-mono text-xs tracking-wider text-slate-600 uppercase dark:border-slate-700 dark:text-slate-300">
            {i.item_code}
          </span>
        ) : (
          <span className="text-slate-400 italic">-</span>
        ),
    },
    {
      key: "item_name",
      header: "Nama Barang",
      least: 10,
      render: (i) => <CellText lines={2} className="font-bold text-slate-900 dark:text-slate-100" text={i.item_name} />,
    },
    {
      key: "condition",
      header: "Kondisi",
      fit: 7.25,
      render: (i) => (
        <span
          className={clsx(
            "inline-flex min-h-6 min-w-12 rounded-full border px-2.5 py-1 text-xs font-bold uppercase",
            CONDITION_TONES[i.condition],
          )}
        >
          {conditionLabel(i.condition)}
        </span>
      ),
    },
    {
      key: "quantity",
      header: "Jumlah",
      fit: 6,
      render: (i) => (
        <span>
          <span className="font-bold text-slate-900 dark:text-slate-100">{i.quantity}</span>{" "}
          <span className="text-xs text-slate-400 uppercase">Unit</span>
        </span>
      ),
    },
    {
      key: "location",
      header: "Lokasi",
      least: 10,
      render: (i) => <CellText className="text-xs font-bold text-slate-600 uppercase dark:text-slate-300" text={i.location} />,
    },
    editDeleteColumn(["Edit", "Hapus"], drawer.openEdit, deletion.ask),
  ];

  return (
    <RecordListPage
      state={records}
      title="Inventaris"
      description="Daftar barang, fasilitas, dan aset yang dimiliki oleh masjid."
      filterBar={
        <FilterBar
          searchPlaceholder="Cari nama barang..."
          searchValue={localSearch}
          onSearchChange={handleSearchChange}
          addon={<ConditionFilter value={condition} onChange={(value) => applyFilters({ condition: value })} />}
        >
          <BarButton icon={Plus} primary onClick={drawer.openNew}>
            Catat Inventaris
          </BarButton>
        </FilterBar>
      }
      form={(d) => <InventarisFormDrawer isOpen={d.isOpen} onClose={d.onClose} editingItem={d.record} />}
      confirm={{
        title: "Hapus Barang Inventaris?",
        body: "Apakah Anda yakin ingin menghapus data barang ini? Tindakan ini tidak dapat dibatalkan.",
      }}
      columns={columns}
      data={list.data?.items}
      meta={list.data?.meta}
      keyExtractor={(i) => i.id}
      loading={list.isLoading}
      isFetching={list.isFetching}
      emptyState={<EmptyState icon={Info} message={search ? "Barang tidak ditemukan." : "Belum ada data barang inventaris."} />}
      onPageChange={(page) => applyFilters({ page })}
    />
  );
}
