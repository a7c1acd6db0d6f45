import { HandHeart } from "lucide-react";
import { EmptyRow, RecordListPage, CellText, editDeleteColumn, useListFilters, useRecordListPage, type DataTableColumn } from "../../../ui";
import { useMustahiqList, useMustahiqMutations } from "../shared/hooks";
import { DirectoryBar } from "../shared/lists";
import { MustahiqFormDrawer } from "./MustahiqFormDrawer";
import type { Mustahiq } from "../shared/types";

export function MustahiqPage() {
  const { searchParams, applyFilters, getParam, pageNumber, localSearch, handleSearchChange } = useListFilters({ exact: true });
  const list = useMustahiqList(searchParams.toString());
  const { remove, importSheet } = useMustahiqMutations();
  const records = useRecordListPage<Mustahiq>((id) => remove.mutateAsync(id));
  const { drawer, deletion } = records;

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
    <RecordListPage
      state={records}
      title="Data Mustahiq"
      description="Kelola direktori penerima manfaat zakat, infaq, dan shodaqoh."
      filterBar={
        <DirectoryBar
          searchPlaceholder="Cari nama atau kategori..."
          localSearch={localSearch}
          onSearchChange={handleSearchChange}
          sort={getParam("sort", "a-z")}
          order={getParam("order", "terbaru")}
          onChange={(change) => applyFilters({ ...change, page: 1 })}
          onImport={() => importSheet.mutate()}
          importing={importSheet.isPending}
          addLabel="Daftarkan Mustahiq"
          onAdd={drawer.openNew}
        />
      }
      form={(d) => <MustahiqFormDrawer isOpen={d.isOpen} onClose={d.onClose} mustahiq={d.record} />}
      confirm={{
        title: "Hapus Mustahiq?",
        body: "Apakah Anda yakin ingin menghapus data ini? Data transaksi terkait tidak akan dihapus permanen.",
      }}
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
      stepFrom={pageNumber}
      onPageChange={(page) => applyFilters({ page })}
    />
  );
}
