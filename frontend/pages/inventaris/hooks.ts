// The inventory as the page reaches it: the list (the previous page stays shown while the next one
// loads) and the writes with their notices.
import { invokeCommand } from "../../lib/host";
import { commandList, defineWrites, useResourceQuery, useWrites } from "../../ui";
import type { InventarisForm } from "./rules";
import type { InventarisResponse } from "./types";

export const INVENTARIS_KEY = "inventaris";
const DASHBOARD_KEY = "dashboard";

// Every write refreshes the list and the dashboard's figures without waiting for them.
const refreshes = { refresh: [[INVENTARIS_KEY], [DASHBOARD_KEY]], awaitRefresh: false } as const;

const inventaris = {
  list: commandList<InventarisResponse>(INVENTARIS_KEY, "list_inventaris", { staleTime: 300_000, keepPrevious: true }),
  writes: defineWrites<string | undefined>()({
    store: {
      send: (data: InventarisForm) => invokeCommand("create_inventaris", { data }),
      success: ["Barang Inventaris Disimpan", "Data aset masjid kini telah tercatat dengan aman."],
      failure: () => ["Gagal Simpan Data", "Terjadi kendala saat mencoba mencatat inventaris."],
      ...refreshes,
    },
    update: {
      send: (data: InventarisForm, id) => invokeCommand("update_inventaris", { id, data }),
      success: ["Data Inventaris Diperbarui", "Perubahan informasi barang telah berhasil disimpan."],
      failure: () => ["Gagal Perbarui Data", "Sistem tidak dapat memperbarui data barang saat ini."],
      ...refreshes,
    },
    remove: {
      send: (id: string) => invokeCommand("delete_inventaris", { id }),
      success: ["Barang Inventaris Dihapus", "Data aset telah dihapus secara permanen dari sistem."],
      failure: () => ["Gagal Hapus Data", "Barang tidak dapat dihapus dari daftar inventaris."],
      ...refreshes,
    },
  }),
};

export const useInventarisList = (params: string) => useResourceQuery(inventaris.list, params);
/** `id` is the item an update changes. */
export const useInventarisMutations = (id?: string) => useWrites(inventaris.writes, id);
