import { useState } from "react";
import { ArrowUpDown, HandHeart, Plus, Trash2 } from "lucide-react";
import {
  BarButton,
  DataTable,
  DeleteConfirm,
  EmptyRow,
  FilterBar,
  formatRupiah,
  ListPageFrame,
  LoadingPanel,
  Pagination,
  RowAction,
  RowActions,
  useDebouncedSearch,
  useDeleteConfirm,
  type DataTableColumn,
} from "../../ui";
import { CategoryBadge } from "./fields";
import { useZakatDistributionList, useZakatDistributionMutations } from "./hooks";
import { dateOrderShows, entryDate, nextDateOrder } from "./rules";
import { EMPTY_META, type ZakatDistribution } from "./types";
import { useDirectoryParams } from "./useDirectoryParams";
import { ZakatDistributionFormDrawer } from "./ZakatDistributionFormDrawer";

export function ZakatDistributionsPage() {
  const { searchParams, write, get, urlPage } = useDirectoryParams();
  const order = get("order", "desc");
  const [seed] = useState(() => get("search", ""));
  const { localSearch, handleSearchChange } = useDebouncedSearch(seed, (text) => write({ search: text, page: 1 }));

  const list = useZakatDistributionList(searchParams.toString());
  const rows = list.data?.data ?? [];
  const meta = list.data?.meta ?? EMPTY_META;
  const mustahiqs = list.data?.mustahiqs ?? [];

  const [drawerOpen, setDrawerOpen] = useState(false);
  const { remove } = useZakatDistributionMutations();
  const deletion = useDeleteConfirm((id) => remove.mutateAsync(id));

  const columns: DataTableColumn<ZakatDistribution>[] = [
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
    { key: "nama", header: "Nama Mustahiq", render: (r) => <span className="font-bold">{r.mustahiq_name}</span> },
    { key: "jenis", header: "Jenis Zakat", render: (r) => <CategoryBadge category={r.category} /> },
    {
      key: "nominal",
      header: "Nominal",
      headerClassName: "text-right",
      cellClassName: "text-right font-bold text-red-600",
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
      title="Penyaluran Zakat"
      description="Riwayat penyaluran zakat kepada mustahiq yang terdaftar."
      filterBar={
        <FilterBar searchPlaceholder="Cari mustahiq atau nomor transaksi..." searchValue={localSearch} onSearchChange={handleSearchChange}>
          <BarButton icon={ArrowUpDown} onClick={() => write({ order: nextDateOrder(order), page: 1 })}>
            {dateOrderShows(order)}
          </BarButton>
          <BarButton icon={Plus} primary onClick={() => setDrawerOpen(true)}>
            Salurkan Zakat
          </BarButton>
        </FilterBar>
      }
      overlays={
        <>
          <ZakatDistributionFormDrawer isOpen={drawerOpen} onClose={() => setDrawerOpen(false)} mustahiqs={mustahiqs} />
          <DeleteConfirm
            state={deletion}
            title="Hapus Penyaluran Zakat?"
            body="Apakah Anda yakin ingin menghapus catatan penyaluran zakat ini? Saldo kas terkait akan ikut menyesuaikan."
          />
        </>
      }
    >
      {list.isLoading ? (
        <LoadingPanel />
      ) : (
        <DataTable
          className="flex-1"
          columns={columns}
          data={rows}
          keyExtractor={(r) => r.id}
          emptyState={
            <EmptyRow
              icon={HandHeart}
              title="Belum ada riwayat penyaluran"
              text="Catatan penyaluran zakat masih kosong. Mulai salurkan zakat kepada mustahiq di sini."
            />
          }
        />
      )}
      <Pagination
        alwaysShown
        currentPage={meta.current_page}
        lastPage={meta.last_page}
        total={meta.total}
        stepFrom={urlPage}
        onPageChange={(page) => write({ page })}
      />
    </ListPageFrame>
  );
}
