// The cash book as the page reaches it: the month's figures, the entry list and the three writes,
// declared once, and the hooks made from them.
import { invokeCommand } from "../../lib/host";
import { commandList, defineWrites, useResourceQuery, useWrites, type PageMeta, type QueryDecl } from "../../ui";
import { summaryArgs, type KasSummary, type KasTransaction } from "./rules";

export const KAS_KEY = "kas";
const FIVE_MINUTES = 5 * 60 * 1000;

export interface KasList {
  data: KasTransaction[];
  meta: PageMeta;
}

export const kasSummary = {
  key: (month: number, year: number) => [KAS_KEY, "summary", month, year],
  fetch: (month: number, year: number) => invokeCommand<KasSummary>("get_kas_summary", summaryArgs(month, year)),
  staleTime: FIVE_MINUTES,
} satisfies QueryDecl<[number, number], KasSummary>;

export const kasTransactions = commandList<KasList>([KAS_KEY, "transactions"], "list_kas_transactions", {
  staleTime: FIVE_MINUTES,
  keepPrevious: true,
});

// Every change refreshes the cash book, then the dashboard's and the report's figures.
const refresh = [[KAS_KEY], ["dashboard"], ["laporan"]] as const;

export interface KasEntry {
  type: string;
  category: string;
  amount: number;
  payment_method: string;
  notes: string;
}

export const kasWrites = defineWrites()({
  store: {
    send: (entry: KasEntry) => invokeCommand("create_kas_transaction", { data: entry }),
    success: ["Transaksi Berhasil Dicatat", "Dana kas masjid telah diperbarui secara otomatis."],
    failure: ["Gagal Mencatat Transaksi", "Gagal mencatat transaksi"],
    refresh,
  },
  verify: {
    send: (id: string) => invokeCommand("verify_kas_transaction", { id }),
    success: ["Transaksi Terverifikasi", "Status keuangan kini telah divalidasi oleh sistem."],
    failure: () => ["Gagal Verifikasi", "Terjadi kesalahan saat memproses validasi data."],
    refresh,
  },
  remove: {
    send: (id: string) => invokeCommand("delete_kas_transaction", { id }),
    success: ["Transaksi Berhasil Dihapus", "Catatan telah dihapus dan saldo kas disesuaikan."],
    failure: () => ["Gagal Menghapus", "Data transaksi tidak dapat dihapus saat ini."],
    refresh,
  },
});

export const useKasSummary = (month: number, year: number) => useResourceQuery(kasSummary, month, year);
export const useKasTransactions = (params: string) => useResourceQuery(kasTransactions, params);
export const useKasMutations = () => useWrites(kasWrites);
