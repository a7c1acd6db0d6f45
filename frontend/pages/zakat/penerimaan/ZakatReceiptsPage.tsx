import { ArrowUpDown, Plus, Receipt } from "lucide-react";
import { BarButton, EmptyState, FilterBar, RecordListPage, useListFilters, useRecordListPage } from "../../../ui";
import { useZakatReceiptList, useZakatReceiptMutations } from "../shared/hooks";
import { entryColumns } from "../shared/lists";
import { dateOrderShows, nextDateOrder } from "../shared/rules";
import type { ZakatReceipt } from "../shared/types";
import { ZakatReceiptFormDrawer } from "./ZakatReceiptFormDrawer";

export function ZakatReceiptsPage() {
  const { searchParams, applyFilters, search, order, localSearch, handleSearchChange } = useListFilters();
  const list = useZakatReceiptList(searchParams.toString());
  const { remove } = useZakatReceiptMutations();
  const records = useRecordListPage<ZakatReceipt>((id) => remove.mutateAsync(id));
  const { drawer, deletion } = records;
  const columns = entryColumns<ZakatReceipt>("Nama Muzakki", (r) => r.donatur_name, "text-emerald-600", deletion.ask);

  return (
    <RecordListPage
      state={records}
      title="Penerimaan Zakat"
      description="Riwayat penerimaan zakat fitrah dan zakat maal."
      filterBar={
        <FilterBar searchPlaceholder="Cari muzakki atau nomor transaksi..." searchValue={localSearch} onSearchChange={handleSearchChange}>
          <BarButton icon={ArrowUpDown} onClick={() => applyFilters({ order: nextDateOrder(order) })}>
            {dateOrderShows(order)}
          </BarButton>
          <BarButton icon={Plus} primary onClick={drawer.openNew}>
            Catat Zakat
          </BarButton>
        </FilterBar>
      }
      form={(d) => <ZakatReceiptFormDrawer isOpen={d.isOpen} onClose={d.onClose} muzakkis={list.data?.muzakkis ?? []} />}
      confirm={{
        title: "Hapus Catatan Zakat?",
        body: "Apakah Anda yakin ingin menghapus catatan penerimaan zakat ini? Saldo kas terkait akan ikut menyesuaikan.",
      }}
      columns={columns}
      data={list.data?.data}
      meta={list.data?.meta}
      keyExtractor={(r) => r.id}
      loading={list.isLoading}
      isFetching={list.isFetching}
      emptyState={<EmptyState icon={Receipt} message={search ? "Catatan tidak ditemukan." : "Belum ada riwayat penerimaan zakat."} />}
      onPageChange={(page) => applyFilters({ page })}
    />
  );
}
