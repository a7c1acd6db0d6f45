// The cash book: the month's figures, the entries with their filters, a new entry, verification
// and deletion.
import { useState } from "react";
import { useAuth } from "../../lib/auth/AuthContext";
import { DeleteConfirm, ListPageFrame, useDeleteConfirm, useEditDrawer, useListFilters } from "../../ui";
import { useKasMutations, useKasSummary, useKasTransactions } from "./hooks";
import { KasFilterBar } from "./KasFilterBar";
import { KasFormDrawer } from "./KasFormDrawer";
import { KasStatCards } from "./KasStatCards";
import { KasTable } from "./KasTable";
import { figure, metaOf, monthLabel, rowsOf, shownSort, summaryOf, toggledSort } from "./rules";

export interface KasPageProps {
  /** 1 to 12; this month by default. */
  month?: number;
  year?: number;
}

export function KasPage({ month, year }: KasPageProps) {
  const [today] = useState(() => new Date());
  const shownMonth = month ?? today.getMonth() + 1;
  const shownYear = year ?? today.getFullYear();

  const { user } = useAuth();
  const isSuperAdmin = user?.role === "super_admin";
  const isBendaharaOrAdmin = isSuperAdmin || user?.role === "bendahara";

  const { searchParams, getParam, applyFilters, sort, localSearch, handleSearchChange } = useListFilters();
  const typeFilter = getParam("type");
  const categoryFilter = getParam("category");

  const summaryQuery = useKasSummary(shownMonth, shownYear);
  const list = useKasTransactions(searchParams.toString());
  const summary = summaryOf(summaryQuery.data);

  const drawer = useEditDrawer();
  const { verify, remove } = useKasMutations();
  const verification = useDeleteConfirm((id) => verify.mutateAsync(id));
  const deletion = useDeleteConfirm((id) => remove.mutateAsync(id));

  return (
    <ListPageFrame
      title="Kas Masjid"
      description="Kelola dan pantau seluruh transaksi pemasukan dan pengeluaran keuangan masjid."
      summary={
        <KasStatCards
          totalSaldo={figure(summary.saldo_total_kas)}
          pemasukanBulanIni={figure(summary.pemasukan_bulan_ini)}
          pengeluaranBulanIni={figure(summary.pengeluaran_bulan_ini)}
          surplusDefisit={figure(summary.saldo_akhir_bulan)}
          monthLabel={monthLabel(shownMonth, shownYear)}
          loading={summaryQuery.isLoading}
          isFetching={summaryQuery.isFetching}
        />
      }
      filterBar={
        <KasFilterBar
          localSearch={localSearch}
          onSearchChange={handleSearchChange}
          typeFilter={typeFilter}
          onTypeChange={(type) => applyFilters({ type, category: null })}
          categoryFilter={categoryFilter}
          onCategoryChange={(category) => applyFilters({ category })}
          sortOrder={shownSort(sort)}
          onSortChange={() => applyFilters({ sort: toggledSort(sort) })}
          isBendaharaOrAdmin={isBendaharaOrAdmin}
          onAddClick={drawer.openNew}
        />
      }
      overlays={
        <>
          <KasFormDrawer isOpen={drawer.isOpen} onClose={drawer.close} />
          <DeleteConfirm
            state={verification}
            variant="primary"
            title="Verifikasi Transaksi?"
            body="Apakah Anda sudah memastikan data transaksi ini valid?"
          />
          <DeleteConfirm
            state={deletion}
            title="Hapus Transaksi Kas?"
            body="Apakah Anda yakin ingin menghapus transaksi ini? Saldo kas akan otomatis disesuaikan."
          />
        </>
      }
    >
      <KasTable
        transactions={rowsOf(list.data)}
        meta={metaOf(list.data)}
        onPageChange={(page) => applyFilters({ page })}
        loading={list.isLoading}
        isFetching={list.isFetching}
        onVerify={verification.ask}
        onDelete={deletion.ask}
        isBendaharaOrAdmin={isBendaharaOrAdmin}
        isSuperAdmin={isSuperAdmin}
      />
    </ListPageFrame>
  );
}
