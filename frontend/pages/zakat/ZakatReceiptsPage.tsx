import { useState } from "react";
import { ArrowUpDown, Plus, Receipt, Trash2 } from "lucide-react";
import {
  BarButton,
  DataTable,
  DeleteConfirm,
  EmptyState,
  FilterBar,
  formatRupiah,
  ListPageFrame,
  Pagination,
  RowAction,
  RowActions,
  useDebouncedSearch,
  useDeleteConfirm,
  useUrlFilters,
  type DataTableColumn,
} from "../../ui";
import { CategoryBadge } from "./fields";
import { useZakatReceiptList, useZakatReceiptMutations } from "./hooks";
import { dateOrderShows, entryDate, nextDateOrder } from "./rules";
import { EMPTY_META, type ZakatReceipt } from "./types";
import { ZakatReceiptFormDrawer } from "./ZakatReceiptFormDrawer";

export function ZakatReceiptsPage() {
  const { searchParams, applyFilters, search, order } = useUrlFilters();
  const { localSearch, handleSearchChange } = useDebouncedSearch(search, (text) => applyFilters({ search: text }));

  const list = useZakatReceiptList(searchParams.toString());
  const rows = list.data?.data ?? [];
  const meta = list.data?.meta ?? EMPTY_META;
  const muzakkis = list.data?.muzakkis ?? [];

  const [drawerOpen, setDrawerOpen] = useState(false);
  const { remove } = useZakatReceiptMutations();
  const deletion = useDeleteConfirm((id) => remove.mutateAsync(id));

  const columns: DataTableColumn<ZakatReceipt>[] = [
    {
      key: "waktu",
      header: "Waktu & Transaksi",
      render: (r) => (
        <div>
          <p className="font-bold uppercase text-slate-900 dark:text-slate-100">{entryDate(r.effective_date)}</p>
          <p className="text-xs uppercase text-slate-400">{r.transaction_no}</p>
        </div>
      ),
    },
    { key: "nama", header: "Nama Muzakki", render: (r) => <span className="font-bold">{r.donatur_name}</span> },
    { key: "jenis", header: "Jenis Zakat", render: (r) => <CategoryBadge category={r.category} /> },
    {
      key: "nominal",
      header: "Nominal",
      headerClassName: "text-right",
      cellClassName: "text-right font-bold text-emerald-600",
      render: (r) => formatRupiah(r.amount),
    },
    {
      key: "aksi",
      header: "Aksi",
      stickyRight: true,
      headerClassName: "text-right",
      render: (r) => (
        <RowActions>
          <RowAction icon={Trash2} label="Hapus Catatan" danger onClick={() => deletion.ask(r.id)} />
        </RowActions>
      ),
    },
  ];

  return (
    <ListPageFrame
      title="Penerimaan Zakat"
      description="Riwayat penerimaan zakat fitrah dan zakat maal."
      filterBar={
        <FilterBar searchPlaceholder="Cari muzakki atau nomor transaksi..." searchValue={localSearch} onSearchChange={handleSearchChange}>
          <BarButton icon={ArrowUpDown} onClick={() => applyFilters({ order: nextDateOrder(order) })}>
            {dateOrderShows(order)}
          </BarButton>
          <BarButton icon={Plus} primary onClick={() => setDrawerOpen(true)}>
            Catat Zakat
          </BarButton>
        </FilterBar>
      }
      overlays={
        <>
          <ZakatReceiptFormDrawer isOpen={drawerOpen} onClose={() => setDrawerOpen(false)} muzakkis={muzakkis} />
          <DeleteConfirm
            state={deletion}
            title="Hapus Catatan Zakat?"
            body="Apakah Anda yakin ingin menghapus catatan penerimaan zakat ini? Saldo kas terkait akan ikut menyesuaikan."
          />
        </>
      }
    >
      <DataTable
        className="flex-1"
        columns={columns}
        data={rows}
        keyExtractor={(r) => r.id}
        loading={list.isLoading}
        isFetching={list.isFetching}
        emptyState={<EmptyState icon={Receipt} message={search ? "Catatan tidak ditemukan." : "Belum ada riwayat penerimaan zakat."} />}
      />
      <Pagination
        currentPage={meta.current_page}
        lastPage={meta.last_page}
        total={meta.total}
        onPageChange={(page) => applyFilters({ page })}
      />
    </ListPageFrame>
  );
}
