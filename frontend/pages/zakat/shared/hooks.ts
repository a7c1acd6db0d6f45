// The zakat records as the pages reach them: one declaration per kind (its list, its writes with
// their notices and the keys each refreshes), and the hooks made from it.
import { apiClient } from "../../../lib/apiClient";
import { invokeCommand } from "../../../lib/host";
import { commandList, defineWrites, failureText, useResourceQuery, useWrites } from "../../../ui";
import { IMPORT_CANCELLED } from "./access";
import type { Muzakki, Mustahiq, PagedList, ZakatDistributionList, ZakatReceiptList } from "./types";

export const MUZAKKI_KEY = "zakat_muzakkis";
export const MUSTAHIQ_KEY = "zakat_mustahiqs";
export const RECEIPT_KEY = "zakat_penerimaans";
export const DISTRIBUTION_KEY = "zakat_penyalurans";
export const DASHBOARD_KEY = "dashboard";

type Data = Record<string, unknown>;

/** The payers; a change also refreshes the receipts, which show the payers' names. */
export const muzakkis = {
  list: commandList<PagedList<Muzakki>>(MUZAKKI_KEY, "list_muzakki"),
  writes: defineWrites<string | undefined>()({
    store: {
      send: (data: Data) => invokeCommand("create_muzakki", { data }),
      success: ["Muzakki Berhasil Ditambahkan", "Data jamaah kini telah tersimpan di direktori."],
      failure: ["Gagal Menambahkan Muzakki", "Gagal menambahkan Muzakki"],
      refresh: [[MUZAKKI_KEY], [RECEIPT_KEY]],
    },
    update: {
      send: (data: Data, id) => invokeCommand("update_muzakki", { id, data }),
      success: ["Data Muzakki Diperbarui", "Perubahan informasi jamaah telah berhasil disimpan."],
      failure: ["Gagal Memperbarui Data", "Gagal memperbarui data"],
      refresh: [[MUZAKKI_KEY], [RECEIPT_KEY]],
    },
    remove: {
      send: (id: string) => invokeCommand("delete_muzakki", { id }),
      success: ["Muzakki Berhasil Dihapus", "Data jamaah telah dihapus secara permanen."],
      failure: ["Gagal Menghapus Data", "Gagal menghapus Muzakki"],
      refresh: [[MUZAKKI_KEY], [RECEIPT_KEY]],
    },
    /** Reads a sheet the user picks; closing the chooser is no failure. */
    importSheet: {
      send: () => invokeCommand("import_muzakki"),
      success: ["Data Muzakki Berhasil Diimport", "Daftar donatur kini telah diperbarui."],
      failure: (reason) => (reason === IMPORT_CANCELLED ? null : ["Gagal Import Data", failureText(reason, String(reason))]),
      refresh: [[MUZAKKI_KEY], [RECEIPT_KEY]],
      awaitRefresh: false,
    },
  }),
};

/** The recipients; a change also refreshes the distributions. */
export const mustahiqs = {
  list: commandList<PagedList<Mustahiq>>(MUSTAHIQ_KEY, "list_mustahiq"),
  writes: defineWrites<string | undefined>()({
    store: {
      send: (data: Data) => invokeCommand("create_mustahiq", { data }),
      success: ["Mustahiq Berhasil Ditambahkan", "Data penerima manfaat kini telah tersimpan di sistem."],
      failure: ["Gagal Menambahkan Mustahiq", "Gagal menambahkan Mustahiq"],
      refresh: [[MUSTAHIQ_KEY], [DISTRIBUTION_KEY]],
    },
    update: {
      send: (data: Data, id) => invokeCommand("update_mustahiq", { id, data }),
      success: ["Data Mustahiq Diperbarui", "Perubahan informasi telah berhasil disinkronkan."],
      failure: ["Gagal Memperbarui Data", "Gagal memperbarui data"],
      refresh: [[MUSTAHIQ_KEY], [DISTRIBUTION_KEY]],
    },
    remove: {
      send: (id: string) => invokeCommand("delete_mustahiq", { id }),
      success: ["Mustahiq Berhasil Dihapus", "Data telah dihapus secara permanen dari direktori."],
      failure: ["Gagal Menghapus Data", "Gagal menghapus Mustahiq"],
      refresh: [[MUSTAHIQ_KEY], [DISTRIBUTION_KEY]],
    },
    importSheet: {
      send: () => invokeCommand("import_mustahiq"),
      success: ["Data Mustahiq berhasil diimport!"],
      failure: (reason) => (reason === IMPORT_CANCELLED ? null : [failureText(reason, String(reason))]),
      refresh: [[MUSTAHIQ_KEY]],
      awaitRefresh: false,
    },
  }),
};

/** The receipts, and the maal calculation of the receipt form. */
export const receipts = {
  list: commandList<ZakatReceiptList>(RECEIPT_KEY, "list_zakat_receipts"),
  writes: defineWrites()({
    store: {
      send: (data: Data) => invokeCommand("create_zakat_receipt", { data }),
      success: ["Penerimaan Zakat Dicatat", "Transaksi telah berhasil diverifikasi dan disimpan."],
      failure: ["Gagal Mencatat Zakat", "Gagal mencatat penerimaan"],
      refresh: [[RECEIPT_KEY], [DASHBOARD_KEY]],
    },
    remove: {
      send: (id: string) => invokeCommand("delete_zakat_receipt", { id }),
      success: ["Catatan Zakat Dihapus", "Transaksi telah dibatalkan dan saldo disesuaikan."],
      failure: ["Gagal Menghapus Catatan", "Gagal menghapus penerimaan"],
      refresh: [[RECEIPT_KEY], [DASHBOARD_KEY]],
    },
    /** The server's zakat on a declared wealth: its amount, or null for an answer without one. */
    calculateMaal: {
      send: async (amount: string) => {
        const reply = await apiClient.post<{ amount?: unknown }>("/zakat/kalkulator", { type: "maal", amount });
        const value = reply.data?.amount;
        return typeof value === "number" && Number.isFinite(value) ? value : null;
      },
    },
  }),
};

export const distributions = {
  list: commandList<ZakatDistributionList>(DISTRIBUTION_KEY, "list_zakat_distributions"),
  writes: defineWrites()({
    store: {
      send: (data: Data) => invokeCommand("create_zakat_distribution", { data }),
      success: ["Penyaluran Zakat Berhasil", "Bantuan telah berhasil disalurkan dan dicatat."],
      failure: ["Gagal Menyalurkan Zakat", "Gagal mencatat penyaluran"],
      refresh: [[DISTRIBUTION_KEY], [DASHBOARD_KEY]],
    },
    remove: {
      send: (id: string) => invokeCommand("delete_zakat_distribution", { id }),
      success: ["Penyaluran Zakat Dibatalkan", "Data transaksi telah dihapus dari sistem."],
      failure: ["Gagal Menghapus Data", "Gagal menghapus penyaluran"],
      refresh: [[DISTRIBUTION_KEY], [DASHBOARD_KEY]],
    },
  }),
};

export const useMuzakkiList = (params: string) => useResourceQuery(muzakkis.list, params);
export const useMustahiqList = (params: string) => useResourceQuery(mustahiqs.list, params);
export const useZakatReceiptList = (params: string) => useResourceQuery(receipts.list, params);
export const useZakatDistributionList = (params: string) => useResourceQuery(distributions.list, params);

/** `id` is the record an update changes. */
export const useMuzakkiMutations = (id?: string) => useWrites(muzakkis.writes, id);
export const useMustahiqMutations = (id?: string) => useWrites(mustahiqs.writes, id);
export const useZakatReceiptMutations = () => useWrites(receipts.writes);
export const useZakatDistributionMutations = () => useWrites(distributions.writes);
