import { ArrowUpDown, HandHeart, Plus } from "lucide-react";
import { BarButton, EmptyRow, FilterBar, RecordListPage, useListFilters, useRecordListPage } from "../../../ui";
import { useZakatDistributionList, useZakatDistributionMutations } from "../shared/hooks";
import { entryColumns } from "../shared/lists";
import { dateOrderShows, nextDateOrder } from "../shared/rules";
import type { ZakatDistribution } from "../shared/types";
import { ZakatDistributionFormDrawer } from "./ZakatDistributionFormDrawer";

export function ZakatDistributionsPage() {
  const { searchParams, applyFilters, getParam, pageNumber, localSearch, handleSearchChange } = useListFilters({ exact: true });
  const order = getParam("order", "desc");
  const list = useZakatDistributionList(searchParams.toString());
  const { remove } = useZakatDistributionMutations();
  const records = useRecordListPage<ZakatDistribution>((id) => remove.mutateAsync(id));
  const { drawer, deletion } = records;
  const columns = entryColumns<ZakatDistribution>("Nama Mustahiq", (r) => r.mustahiq_name, "text-red-600", deletion.ask);

  return (
    <RecordListPage
      state={records}
      title="Penyaluran Zakat"
      description="Riwayat penyaluran zakat kepada mustahiq yang terdaftar."
      filterBar={
        <FilterBar searchPlaceholder="Cari mustahiq atau nomor transaksi..." searchValue={localSearch} onSearchChange={handleSearchChange}>
          <BarButton icon={ArrowUpDown} onClick={() => applyFilters({ order: nextDateOrder(order), page: 1 })}>
            {dateOrderShows(order)}
          </BarButton>
          <BarButton icon={Plus} primary onClick={drawer.openNew}>
            Salurkan Zakat
          </BarButton>
        </FilterBar>
      }
      form={(d) => <ZakatDistributionFormDrawer isOpen={d.isOpen} onClose={d.onClose} mustahiqs={list.data?.mustahiqs ?? []} />}
      confirm={{
        title: "Hapus Penyaluran Zakat?",
        body: "Apakah Anda yakin ingin menghapus catatan penyaluran zakat ini? Saldo kas terkait akan ikut menyesuaikan.",
      }}
      loadingPanel
      alwaysShown
      columns={columns}
      data={list.data?.data}
      meta={list.data?.meta}
      keyExtractor={(r) => r.id}
      loading={list.isLoading}
      emptyState={
        <EmptyRow
          icon={HandHeart}
          title="Belum ada riwayat penyaluran"
          text="Catatan penyaluran zakat masih kosong. Mulai salurkan zakat kepada mustahiq di sini."
        />
      }
      stepFrom={pageNumber}
      onPageChange={(page) => applyFilters({ page })}
    />
  );
}
