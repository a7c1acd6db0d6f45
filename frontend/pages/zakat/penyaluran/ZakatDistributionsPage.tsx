import { ArrowUpDown, HandHeart, Plus } from "lucide-react";
import { BarButton, DeleteConfirm, EmptyRow, FilterBar, ListPageFrame, PagedTable, useDeleteConfirm, useEditDrawer } from "../../../ui";
import { useZakatDistributionList, useZakatDistributionMutations } from "../shared/hooks";
import { entryColumns } from "../shared/lists";
import { dateOrderShows, nextDateOrder } from "../shared/rules";
import type { ZakatDistribution } from "../shared/types";
import { useDirectoryParams } from "../shared/useDirectoryParams";
import { ZakatDistributionFormDrawer } from "./ZakatDistributionFormDrawer";

export function ZakatDistributionsPage() {
  const { searchParams, write, get, urlPage, localSearch, handleSearchChange } = useDirectoryParams();
  const order = get("order", "desc");
  const list = useZakatDistributionList(searchParams.toString());
  const drawer = useEditDrawer();
  const { remove } = useZakatDistributionMutations();
  const deletion = useDeleteConfirm((id) => remove.mutateAsync(id));
  const columns = entryColumns<ZakatDistribution>("Nama Mustahiq", (r) => r.mustahiq_name, "text-red-600", deletion.ask);

  return (
    <ListPageFrame
      title="Penyaluran Zakat"
      description="Riwayat penyaluran zakat kepada mustahiq yang terdaftar."
      filterBar={
        <FilterBar searchPlaceholder="Cari mustahiq atau nomor transaksi..." searchValue={localSearch} onSearchChange={handleSearchChange}>
          <BarButton icon={ArrowUpDown} onClick={() => write({ order: nextDateOrder(order), page: 1 })}>
            {dateOrderShows(order)}
          </BarButton>
          <BarButton icon={Plus} primary onClick={drawer.openNew}>
            Salurkan Zakat
          </BarButton>
        </FilterBar>
      }
      overlays={
        <>
          <ZakatDistributionFormDrawer isOpen={drawer.isOpen} onClose={drawer.close} mustahiqs={list.data?.mustahiqs ?? []} />
          <DeleteConfirm
            state={deletion}
            title="Hapus Penyaluran Zakat?"
            body="Apakah Anda yakin ingin menghapus catatan penyaluran zakat ini? Saldo kas terkait akan ikut menyesuaikan."
          />
        </>
      }
    >
      <PagedTable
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
        stepFrom={urlPage}
        onPageChange={(page) => write({ page })}
      />
    </ListPageFrame>
  );
}
