import { useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { ArrowUpDown, HandHeart, Pen, Plus, SlidersHorizontal, Trash2, Upload } from "lucide-react";
import { invokeCommand } from "../../shell/host";
import { DataTable, FilterBar, toast, useDebouncedSearch, type DataTableColumn } from "../../ui";
import { IMPORT_CANCELLED, useCanManageDirectory } from "./access";
import {
  BarButton,
  BarDivider,
  DeleteConfirm,
  DirectoryPager,
  EmptyRow,
  LoadingPanel,
  RowAction,
  RowActions,
  useDeleteConfirm,
  ZakatPageFrame,
} from "./frame";
import { MUSTAHIQ_KEY, failureText, useMustahiqList, useMustahiqMutations } from "./hooks";
import { MustahiqFormDrawer } from "./MustahiqFormDrawer";
import { nextOrder, nextSort, orderShows, sortShows } from "./rules";
import { EMPTY_META, type Mustahiq } from "./types";
import { useDirectoryParams } from "./useDirectoryParams";

export function MustahiqPage() {
  const queryClient = useQueryClient();
  const { searchParams, write, get } = useDirectoryParams();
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
  const [importing, setImporting] = useState(false);
  const { remove } = useMustahiqMutations();
  const deletion = useDeleteConfirm((id) => remove.mutateAsync(id));

  async function runImport() {
    setImporting(true);
    try {
      await invokeCommand("import_mustahiq");
      toast.success("Data Mustahiq berhasil diimport!");
      void queryClient.invalidateQueries({ queryKey: [MUSTAHIQ_KEY] });
    } catch (reason) {
      if (reason !== IMPORT_CANCELLED) toast.error(failureText(reason, String(reason)));
    } finally {
      setImporting(false);
    }
  }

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
    <ZakatPageFrame
      layoutTitle="Pengelola Zakat"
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
              <BarButton icon={Upload} onClick={() => void runImport()} disabled={importing}>
                {importing ? "Mengimport..." : "Import Excel"}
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
      <DirectoryPager meta={meta} urlPage={get("page", "1")} onPage={(page) => write({ page })} />
    </ZakatPageFrame>
  );
}
