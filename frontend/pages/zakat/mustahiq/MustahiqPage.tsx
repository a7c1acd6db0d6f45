import { HandHeart } from "lucide-react";
import {
  DeleteConfirm,
  EmptyRow,
  ListPageFrame,
  PagedTable,
  CellText,
  editDeleteColumn,
  useDeleteConfirm,
  useEditDrawer,
  type DataTableColumn,
} from "../../../ui";
import { useMustahiqList, useMustahiqMutations } from "../shared/hooks";
import { DirectoryBar } from "../shared/lists";
import { MustahiqFormDrawer } from "./MustahiqFormDrawer";
import type { Mustahiq } from "../shared/types";
import { useDirectoryParams } from "../shared/useDirectoryParams";

export function MustahiqPage() {
  const { searchParams, write, get, urlPage, localSearch, handleSearchChange } = useDirectoryParams();
  const list = useMustahiqList(searchParams.toString());
  const drawer = useEditDrawer<Mustahiq>();
  const { remove, importSheet } = useMustahiqMutations();
  const deletion = useDeleteConfirm((id) => remove.mutateAsync(id));

  const columns: DataTableColumn<Mustahiq>[] = [
    {
      key: "name",
      header: "Nama Mustahiq",
      least: 10,
      render: (m) => <CellText lines={2} className="font-bold text-slate-900 dark:text-slate-100" text={m.name} />,
    },
    {
      key: "ashnaf",
      header: "Kategori Ashnaf",
      fit: 7.75,
      render: (m) => (
        <span className="inline-flex rounded-full bg-blue-50 px-2.5 py-1 text-xs font-bold uppercase text-blue-700 dark:bg-blue-500/10 dark:text-blue-400">
          {(m.ashnaf ?? "").replace(/_/g, " ").toUpperCase()}
        </span>
      ),
    },
    {
      key: "tanggungan",
      header: "Tanggungan",
      fit: 6,
      headerClassName: "text-center",
      cellClassName: "text-center",
      render: () => "-",
    },
    {
      key: "address",
      header: "Alamat",
      least: 10,
      render: (m) => <CellText text={m.address} />,
    },
    {
      key: "description",
      header: "Keterangan",
      least: 10,
      render: (m) => <CellText className="text-xs italic text-slate-500" text={m.description} />,
    },
    editDeleteColumn(["Edit Data", "Hapus Data"], drawer.openEdit, deletion.ask),
  ];

  return (
    <ListPageFrame
      title="Data Mustahiq"
      description="Kelola direktori penerima manfaat zakat, infaq, dan shodaqoh."
      filterBar={
        <DirectoryBar
          searchPlaceholder="Cari nama atau kategori..."
          localSearch={localSearch}
          onSearchChange={handleSearchChange}
          sort={get("sort", "a-z")}
          order={get("order", "terbaru")}
          onChange={(change) => write({ ...change, page: 1 })}
          onImport={() => importSheet.mutate()}
          importing={importSheet.isPending}
          addLabel="Daftarkan Mustahiq"
          onAdd={drawer.openNew}
        />
      }
      overlays={
        <>
          <MustahiqFormDrawer isOpen={drawer.isOpen} onClose={drawer.close} mustahiq={drawer.editing} />
          <DeleteConfirm
            state={deletion}
            title="Hapus Mustahiq?"
            body="Apakah Anda yakin ingin menghapus data ini? Data transaksi terkait tidak akan dihapus permanen."
          />
        </>
      }
    >
      <PagedTable
        tableFixed
        loadingPanel
        alwaysShown
        columns={columns}
        data={list.data?.data}
        meta={list.data?.meta}
        keyExtractor={(m) => m.id}
        loading={list.isLoading}
        emptyState={
          <EmptyRow
            icon={HandHeart}
            title="Belum ada data mustahiq"
            text="Daftar penerima zakat masih kosong. Tambahkan mustahiq baru untuk mulai mencatat penyaluran zakat."
          />
        }
        stepFrom={urlPage}
        onPageChange={(page) => write({ page })}
      />
    </ListPageFrame>
  );
}
