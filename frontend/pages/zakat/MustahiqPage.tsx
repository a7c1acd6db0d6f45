import { useState } from "react";
import { ArrowUpDown, HandHeart, Pen, Plus, SlidersHorizontal, Trash2, Upload } from "lucide-react";
import {
  BarButton,
  BarDivider,
  DataTable,
  DeleteConfirm,
  EmptyRow,
  FilterBar,
  ListPageFrame,
  LoadingPanel,
  Pagination,
  RowAction,
  RowActions,
  useDebouncedSearch,
  useDeleteConfirm,
  type DataTableColumn,
} from "../../ui";
import { useCanManageDirectory } from "./access";
import { useMustahiqList, useMustahiqMutations } from "./hooks";
import { MustahiqFormDrawer } from "./MustahiqFormDrawer";
import { nextOrder, nextSort, orderShows, sortShows } from "./rules";
import { EMPTY_META, type Mustahiq } from "./types";
import { useDirectoryParams } from "./useDirectoryParams";

export function MustahiqPage() {
  const { searchParams, write, get, urlPage } = useDirectoryParams();
  const sort = get("sort", "a-z");
  const order = get("order", "terbaru");
  // Seeded from the address once; later address changes do not overwrite what is being typed.
  const [seed] = useState(() => get("search", ""));
  const { localSearch, handleSearchChange } = useDebouncedSearch(seed, (text) => write({ search: text, page: 1 }));
  const canManage = useCanManageDirectory();

  const list = useMustahiqList(searchParams.toString());
  const rows = list.data?.data ?? [];
  const meta = list.data?.meta ?? EMPTY_META;

  const [drawerOpen, setDrawerOpen] = useState(false);
  const [editing, setEditing] = useState<Mustahiq | null>(null);
  const { remove, importSheet } = useMustahiqMutations();
  const deletion = useDeleteConfirm((id) => remove.mutateAsync(id));

  const columns: DataTableColumn<Mustahiq>[] = [
    { key: "name", header: "Nama Mustahiq", render: (m) => <span className="font-bold text-slate-900 dark:text-slate-100">{m.name}</span> },
    {
      key: "ashnaf",
      header: "Kategori Ashnaf",
      render: (m) => (
        <span className="inline-flex rounded-full bg-blue-50 px-2.5 py-1 text-xs font-bold uppercase text-blue-700 dark:bg-blue-500/10 dark:text-blue-400">
          {(m.ashnaf ?? "").replace(/_/g, " ").toUpperCase()}
        </span>
      ),
    },
    { key: "tanggungan", header: "Tanggungan", headerClassName: "text-center", cellClassName: "text-center", render: () => "-" },
    {
      key: "address",
      header: "Alamat",
      render: (m) => (
        <p className="max-w-64 truncate" title={m.address || undefined}>
          {m.address || "-"}
        </p>
      ),
    },
    {
      key: "description",
      header: "Keterangan",
      render: (m) => (
        <p className="max-w-64 truncate text-xs italic text-slate-500" title={m.description || undefined}>
          {m.description || "-"}
        </p>
      ),
    },
    {
      key: "aksi",
      header: "Aksi",
      stickyRight: true,
      headerClassName: "text-right",
      render: (m) => (
        <RowActions>
          <RowAction
            icon={Pen}
            label="Edit Data"
            onClick={() => {
              setEditing(m);
              setDrawerOpen(true);
            }}
          />
          <RowAction icon={Trash2} label="Hapus Data" danger onClick={() => deletion.ask(m.id)} />
        </RowActions>
      ),
    },
  ];

  return (
    <ListPageFrame
      title="Data Mustahiq"
      description="Kelola direktori penerima manfaat zakat, infaq, dan shodaqoh."
      filterBar={
        <FilterBar searchPlaceholder="Cari nama atau kategori..." searchValue={localSearch} onSearchChange={handleSearchChange}>
          <BarButton icon={ArrowUpDown} onClick={() => write({ sort: nextSort(sort), page: 1 })}>
            {sortShows(sort)}
          </BarButton>
          <BarButton icon={SlidersHorizontal} onClick={() => write({ order: nextOrder(order), page: 1 })}>
            {orderShows(order)}
          </BarButton>
          {canManage ? (
            <>
              <BarDivider />
              <BarButton icon={Upload} onClick={() => importSheet.mutate()} disabled={importSheet.isPending}>
                {importSheet.isPending ? "Mengimport..." : "Import Excel"}
              </BarButton>
              <BarButton
                icon={Plus}
                primary
                onClick={() => {
                  setEditing(null);
                  setDrawerOpen(true);
                }}
              >
                Daftarkan Mustahiq
              </BarButton>
            </>
          ) : null}
        </FilterBar>
      }
      overlays={
        <>
          <MustahiqFormDrawer isOpen={drawerOpen} onClose={() => setDrawerOpen(false)} mustahiq={editing} />
          <DeleteConfirm
            state={deletion}
            title="Hapus Mustahiq?"
            body="Apakah Anda yakin ingin menghapus data ini? Data transaksi terkait tidak akan dihapus permanen."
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
          keyExtractor={(m) => m.id}
          emptyState={
            <EmptyRow
              icon={HandHeart}
              title="Belum ada data mustahiq"
              text="Daftar penerima zakat masih kosong. Tambahkan mustahiq baru untuk mulai mencatat penyaluran zakat."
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
