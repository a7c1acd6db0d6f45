import { User } from "lucide-react";
import clsx from "clsx";
import {
  EmptyState,
  RecordListPage,
  CellText,
  editDeleteColumn,
  useListFilters,
  useRecordListPage,
  type DataTableColumn,
} from "../../../ui";
import { useMuzakkiList, useMuzakkiMutations } from "../shared/hooks";
import { DirectoryBar } from "../shared/lists";
import { MuzakkiFormDrawer } from "./MuzakkiFormDrawer";
import { isActiveFlag, rtRwLine } from "../shared/rules";
import type { Muzakki } from "../shared/types";

export function MuzakkiPage() {
  const { searchParams, applyFilters, search, sort, order, localSearch, handleSearchChange } = useListFilters();
  const list = useMuzakkiList(searchParams.toString());
  const { remove, importSheet } = useMuzakkiMutations();
  const records = useRecordListPage<Muzakki>((id) => remove.mutateAsync(id));
  const { drawer, deletion } = records;

  const columns: DataTableColumn<Muzakki>[] = [
    {
      key: "name",
      header: "Nama Muzakki",
      least: 10,
      render: (m) => <CellText lines={2} className="font-bold text-slate-900 dark:text-slate-100" text={m.name} />,
    },
    { key: "jk", header: "L/P", fit: 4.75, render: (m) => (m.jenis_kelamin === "L" ? "Laki-laki" : "Perempuan") },
    {
      key: "tanggungan",
      header: "Tanggungan",
      fit: 6,
      headerClassName: "text-center",
      cellClassName: "text-center",
      render: (m) => m.jumlah_tanggungan || 0,
    },
    { key: "phone", header: "Nomor HP", fit: 7.75, render: (m) => <CellText text={m.phone} /> },
    {
      key: "alamat",
      header: "Alamat & Lokasi",
      least: 10,
      render: (m) => {
        const line = rtRwLine(m.rt, m.rw);
        return (
          <div>
            <CellText text={m.alamat} />
            {line ? <CellText className="text-xs text-slate-400" text={line} /> : null}
          </div>
        );
      },
    },
    {
      key: "status",
      header: "Status",
      fit: 4.75,
      render: (m) => {
        const active = isActiveFlag(m.is_active);
        return (
          <span
            className={clsx(
              "inline-flex rounded-full px-2.5 py-1 text-xs font-bold",
              active
                ? "bg-emerald-50 text-emerald-700 dark:bg-emerald-500/10 dark:text-emerald-400"
                : "bg-slate-100 text-slate-500 dark:bg-slate-800",
            )}
          >
            {active ? "Aktif" : "Nonaktif"}
          </span>
        );
      },
    },
    editDeleteColumn(["Edit Data", "Hapus Data"], drawer.openEdit, deletion.ask),
  ];

  return (
    <RecordListPage
      state={records}
      title="Data Muzakki"
      description="Kelola direktori donatur zakat, infaq, dan shodaqoh."
      filterBar={
        <DirectoryBar
          searchPlaceholder="Cari nama atau telepon..."
          localSearch={localSearch}
          onSearchChange={handleSearchChange}
          sort={sort}
          order={order}
          onChange={applyFilters}
          onImport={() => importSheet.mutate()}
          importing={importSheet.isPending}
          addLabel="Daftarkan Muzakki"
          onAdd={drawer.openNew}
        />
      }
      form={(d) => <MuzakkiFormDrawer isOpen={d.isOpen} onClose={d.onClose} muzakki={d.record} />}
      confirm={{
        title: "Hapus Muzakki?",
        body: "Apakah Anda yakin ingin menghapus data ini? Data transaksi terkait tidak akan dihapus permanen.",
      }}
      columns={columns}
      data={list.data?.data}
      meta={list.data?.meta}
      keyExtractor={(m) => m.id}
      loading={list.isLoading}
      isFetching={list.isFetching}
      emptyState={<EmptyState icon={User} message={search ? "Muzakki tidak ditemukan." : "Belum ada data muzakki yang tercatat."} />}
      onPageChange={(page) => applyFilters({ page })}
    />
  );
}
