import { useCallback, useRef, useState } from "react";
import { Plus, ShieldAlert, Trash2 } from "lucide-react";
import clsx from "clsx";
import { useAuth } from "../../lib/auth/AuthContext";
import type { User } from "../../lib/auth/types";
import {
  CellText,
  DataTable,
  DeleteConfirm,
  EmptyState,
  FilterBar,
  ListPageFrame,
  PrimaryButton,
  toast,
  useDeleteConfirm,
  useListFilters,
  type DataTableColumn,
  serverRefusal,
} from "../../ui";
import { AddStaffDrawer } from "./AddStaffDrawer";
import { useUserMutations, useUsers } from "./hooks";
import { EMPTY_STAFF_FORM, canRemove, filterStaff, roleBadgeClass, roleBadgeText, staffRows, type StaffForm } from "./rules";

// An address too long for its column breaks before the "@", so both halves stay readable.
function EmailCell({ email }: { email: string }) {
  const at = email.indexOf("@");
  const text =
    at > 0 ? (
      <>
        {email.slice(0, at)}
        <wbr />
        {email.slice(at)}
      </>
    ) : (
      email
    );
  return (
    <span title={email}>
      <CellText lines={2} text={text} />
    </span>
  );
}

export function UserManagementPage() {
  const { user } = useAuth();
  const { search, localSearch, handleSearchChange } = useListFilters();
  const users = useUsers();
  const { create, remove } = useUserMutations();

  const [drawerOpen, setDrawerOpen] = useState(false);
  const [form, setForm] = useState<StaffForm>(EMPTY_STAFF_FORM);
  const [fieldErrors, setFieldErrors] = useState<Record<string, string>>({});
  const [sending, setSending] = useState(false);
  // Counts the closings: a creation that ends after its drawer was closed leaves a reopened form alone.
  const closings = useRef(0);

  const closeDrawer = useCallback(() => {
    closings.current += 1;
    setDrawerOpen(false);
    setForm(EMPTY_STAFF_FORM);
    setFieldErrors({});
  }, []);

  const send = async () => {
    if (sending) return;
    setSending(true);
    setFieldErrors({});
    const opening = closings.current;
    const stillOpen = () => closings.current === opening;
    try {
      await create.mutateAsync(form);
      if (stillOpen()) closeDrawer();
    } catch (reason) {
      const refusal = serverRefusal(reason);
      if (Object.keys(refusal.errors).length > 0) {
        if (stillOpen()) setFieldErrors(refusal.errors);
      } else {
        toast.error("Gagal Simpan", refusal.message ?? "Gagal menambahkan pengguna");
      }
    } finally {
      setSending(false);
    }
  };

  // One confirmation sends one removal: a second press while it runs is ignored. After the write's
  // own notice the page says that the access stays.
  const removal = useDeleteConfirm(async (id) => {
    try {
      await remove.mutateAsync(id);
    } catch (reason) {
      toast.error("Gagal Hapus", serverRefusal(reason).message ?? "Gagal mencabut akses");
      throw reason;
    }
  });

  const staffList = staffRows(users.data);
  const rows = filterStaff(staffList, search);
  const toRemove = staffList.find((row) => row.id === removal.pendingId);

  const columns: DataTableColumn<User>[] = [
    {
      key: "name",
      header: "Nama Staf",
      least: 11,
      render: (row) => (
        <div className="flex items-center gap-3" title={row.name}>
          <span className="flex h-9 w-9 shrink-0 items-center justify-center rounded-full bg-emerald-50 text-sm font-bold text-emerald-700 dark:bg-emerald-500/10">
            {row.name.charAt(0).toUpperCase()}
          </span>
          <CellText lines={2} className="min-w-0 font-bold text-slate-800 dark:text-slate-100" text={row.name} />
        </div>
      ),
    },
    { key: "email", header: "Alamat Email", width: "w-[24%]", least: 11, render: (row) => <EmailCell email={row.email} /> },
    {
      key: "role",
      header: "Peran (Role)",
      fit: 7.75,
      render: (row) => (
        <span className={clsx("rounded-full px-3 py-1 text-xs font-bold ring-1", roleBadgeClass(row.role))}>{roleBadgeText(row.role)}</span>
      ),
    },
    {
      key: "aksi",
      header: "Aksi",
      fit: 7,
      stickyRight: true,
      headerClassName: "text-right",
      cellClassName: "text-right",
      render: (row) =>
        canRemove(row, user?.id) ? (
          <button
            type="button"
            onClick={() => removal.ask(row.id)}
            className="inline-flex items-center gap-1.5 rounded-xl px-3 py-1.5 text-xs font-bold text-red-600 opacity-0 transition hover:bg-red-50 group-hover:opacity-100 focus:opacity-100 dark:text-red-400 dark:hover:bg-red-500/10"
          >
            <Trash2 className="h-3.5 w-3.5" />
            Cabut Akses
          </button>
        ) : (
          <span className="text-xs font-bold text-slate-400">Terproteksi</span>
        ),
    },
  ];

  return (
    <ListPageFrame
      title="Staf & Akses"
      description="Atur hak akses staf dan admin secara terpusat."
      filterBar={
        <FilterBar searchPlaceholder="Cari nama atau email..." searchValue={localSearch} onSearchChange={handleSearchChange}>
          <PrimaryButton type="button" onClick={() => setDrawerOpen(true)}>
            <Plus className="h-4 w-4" />
            Tambah Staf
          </PrimaryButton>
        </FilterBar>
      }
      overlays={
        <>
          <AddStaffDrawer
            isOpen={drawerOpen}
            form={form}
            errors={fieldErrors}
            sending={sending}
            onChange={(changes) => setForm((f) => ({ ...f, ...changes }))}
            onClose={closeDrawer}
            onSend={() => void send()}
          />
          <DeleteConfirm
            state={removal}
            title="Cabut Akses Pengguna?"
            confirmLabel="Ya, Cabut Akses"
            body={
              <>
                Peringatan: Tarik akses dan blokir permanen akun <b>{toRemove?.name}</b>? Orang tersebut akan otomatis dikeluarkan dari
                aplikasi.
              </>
            }
          />
        </>
      }
    >
      <DataTable
        tableFixed
        className="min-h-[400px] flex-1"
        columns={columns}
        data={rows}
        keyExtractor={(row) => row.id}
        loading={users.isLoading}
        isFetching={users.isFetching}
        emptyState={<EmptyState icon={ShieldAlert} message={search ? "Staf tidak ditemukan." : "Belum ada data staf terdaftar."} />}
      />
    </ListPageFrame>
  );
}
