import { useState } from "react";
import { ArrowUpDown, Pen, Plus, SlidersHorizontal, Trash2, Upload, User } from "lucide-react";
import clsx from "clsx";
import {
  BarButton,
  BarDivider,
  DataTable,
  DeleteConfirm,
  EmptyState,
  FilterBar,
  ListPageFrame,
  Pagination,
  RowAction,
  RowActions,
  useDebouncedSearch,
  useDeleteConfirm,
  useUrlFilters,
  type DataTableColumn,
} from "../../ui";
import { useCanManageDirectory } from "./access";
import { useMuzakkiList, useMuzakkiMutations } from "./hooks";
import { MuzakkiFormDrawer } from "./MuzakkiFormDrawer";
import { isActiveFlag, nextOrder, nextSort, orderShows, rtRwLine, sortShows } from "./rules";
import { EMPTY_META, type Muzakki } from "./types";

export function MuzakkiPage() {
  const { searchParams, applyFilters, search, sort, order } = useUrlFilters();
  const { localSearch, handleSearchChange } = useDebouncedSearch(search, (text) => applyFilters({ search: text }));
  const canManage = useCanManageDirectory();

  const list = useMuzakkiList(searchParams.toString());
  const rows = list.data?.data ?? [];
  const meta = list.data?.meta ?? EMPTY_META;

  const [drawerOpen, setDrawerOpen] = useState(false);
  const [editing, setEditing] = useState<Muzakki | null>(null);
  const { remove, importSheet } = useMuzakkiMutations();
  const deletion = useDeleteConfirm((id) => remove.mutateAsync(id));

  const openNew = () => {
    setEditing(null);
    setDrawerOpen(true);
  };

  const columns: DataTableColumn<Muzakki>[] = [
    { key: "name", header: "Nama Muzakki", render: (m) => <span className="font-bold text-slate-900 dark:text-slate-100">{m.name}</span> },
    { key: "jk", header: "L/P", render: (m) => (m.jenis_kelamin === "L" ? "Laki-laki" : "Perempuan") },
    {
      key: "tanggungan",
      header: "Tanggungan",
      headerClassName: "text-center",
      cellClassName: "text-center",
      render: (m) => m.jumlah_tanggungan || 0,
    },
    { key: "phone", header: "Nomor HP", render: (m) => m.phone || "-" },
    {
      key: "alamat",
      header: "Alamat & Lokasi",
      render: (m) => {
        const line = rtRwLine(m.rt, m.rw);
        return (
          <div className="max-w-64">
            <p className="truncate" title={m.alamat || undefined}>
              {m.alamat || "-"}
            </p>
            {line ? <p className="text-xs text-slate-400">{line}</p> : null}
          </div>
        );
      },
    },
    {
      key: "status",
      header: "Status",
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
      title="Data Muzakki"
      description="Kelola direktori donatur zakat, infaq, dan shodaqoh."
      filterBar={
        <FilterBar searchPlaceholder="Cari nama atau telepon..." searchValue={localSearch} onSearchChange={handleSearchChange}>
          <BarButton icon={ArrowUpDown} onClick={() => applyFilters({ sort: nextSort(sort) })}>
            {sortShows(sort)}
          </BarButton>
          <BarButton icon={SlidersHorizontal} onClick={() => applyFilters({ order: nextOrder(order) })}>
            {orderShows(order)}
          </BarButton>
          {canManage ? (
            <>
              <BarDivider />
              <BarButton icon={Upload} onClick={() => importSheet.mutate()} disabled={importSheet.isPending}>
                {importSheet.isPending ? "Mengimport..." : "Import Excel"}
              </BarButton>
              <BarButton icon={Plus} primary onClick={openNew}>
                Daftarkan Muzakki
              </BarButton>
            </>
          ) : null}
        </FilterBar>
      }
      overlays={
        <>
          <MuzakkiFormDrawer isOpen={drawerOpen} onClose={() => setDrawerOpen(false)} muzakki={editing} />
          <DeleteConfirm
            state={deletion}
            title="Hapus Muzakki?"
            body="Apakah Anda yakin ingin menghapus data ini? Data transaksi terkait tidak akan dihapus permanen."
          />
        </>
      }
    >
      <DataTable
        className="flex-1"
        columns={columns}
        data={rows}
        keyExtractor={(m) => m.id}
        loading={list.isLoading}
        isFetching={list.isFetching}
        emptyState={<EmptyState icon={User} message={search ? "Muzakki tidak ditemukan." : "Belum ada data muzakki yang tercatat."} />}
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
