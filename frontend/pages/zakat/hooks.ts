// The zakat pages reach the server data only through these hooks: one list query and one group of
// write handles per record kind.
import { useMutation, useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { invokeCommand } from "../../shell/host";
import { toast } from "../../ui";
import type { Muzakki, Mustahiq, PagedList, ZakatDistributionList, ZakatReceiptList } from "./types";

export const MUZAKKI_KEY = "zakat_muzakkis";
export const MUSTAHIQ_KEY = "zakat_mustahiqs";
export const RECEIPT_KEY = "zakat_penerimaans";
export const DISTRIBUTION_KEY = "zakat_penyalurans";
export const DASHBOARD_KEY = "dashboard";

function useZakatList<T>(key: string, command: string, params: string | null | undefined) {
  const text = params ?? "";
  return useQuery({
    queryKey: [key, text],
    queryFn: () => invokeCommand<T>(command, { params: text }),
  });
}

export const useMuzakkiList = (params: string) => useZakatList<PagedList<Muzakki>>(MUZAKKI_KEY, "list_muzakki", params);
export const useMustahiqList = (params: string) => useZakatList<PagedList<Mustahiq>>(MUSTAHIQ_KEY, "list_mustahiq", params);
export const useZakatReceiptList = (params: string) =>
  useZakatList<ZakatReceiptList>(RECEIPT_KEY, "list_zakat_receipts", params);
export const useZakatDistributionList = (params: string) =>
  useZakatList<ZakatDistributionList>(DISTRIBUTION_KEY, "list_zakat_distributions", params);

/** The text a failure notice shows: the command's own text, else a message, else the fallback. */
export function failureText(reason: unknown, fallback: string): string {
  if (typeof reason === "string") return reason;
  if (reason instanceof Error && reason.message) return reason.message;
  if (typeof reason === "object" && reason !== null && "message" in reason) {
    const message = (reason as { message: unknown }).message;
    if (typeof message === "string" && message) return message;
  }
  return fallback;
}

interface WriteSpec<V> {
  command: string;
  args: (value: V) => Record<string, unknown>;
  success: [title: string, description: string];
  failure: [title: string, fallback: string];
  stale: [string, string];
}

/**
 * One write: the command, its notice, then the affected lists refetched one key after the other,
 * so a caller awaiting the run sees fresh lists. A failed refetch does not undo the write.
 */
async function runWrite<V>(queryClient: QueryClient, spec: WriteSpec<V>, value: V): Promise<unknown> {
  let reply: unknown;
  try {
    reply = await invokeCommand(spec.command, spec.args(value));
  } catch (reason) {
    toast.error(spec.failure[0], failureText(reason, spec.failure[1]));
    throw reason;
  }
  toast.success(spec.success[0], spec.success[1]);
  for (const key of spec.stale) await queryClient.invalidateQueries({ queryKey: [key] });
  return reply;
}

function useWrite<V>(spec: WriteSpec<V>) {
  const queryClient = useQueryClient();
  return useMutation({ mutationFn: (value: V) => runWrite(queryClient, spec, value) });
}

type Data = Record<string, unknown>;

export function useMuzakkiMutations(id?: string) {
  const stale: [string, string] = [MUZAKKI_KEY, RECEIPT_KEY];
  return {
    store: useWrite<Data>({
      command: "create_muzakki",
      args: (data) => ({ data }),
      success: ["Muzakki Berhasil Ditambahkan", "Data jamaah kini telah tersimpan di direktori."],
      failure: ["Gagal Menambahkan Muzakki", "Gagal menambahkan Muzakki"],
      stale,
    }),
    update: useWrite<Data>({
      command: "update_muzakki",
      args: (data) => ({ id, data }),
      success: ["Data Muzakki Diperbarui", "Perubahan informasi jamaah telah berhasil disimpan."],
      failure: ["Gagal Memperbarui Data", "Gagal memperbarui data"],
      stale,
    }),
    remove: useWrite<string>({
      command: "delete_muzakki",
      args: (rowId) => ({ id: rowId }),
      success: ["Muzakki Berhasil Dihapus", "Data jamaah telah dihapus secara permanen."],
      failure: ["Gagal Menghapus Data", "Gagal menghapus Muzakki"],
      stale,
    }),
  };
}

export function useMustahiqMutations(id?: string) {
  const stale: [string, string] = [MUSTAHIQ_KEY, DISTRIBUTION_KEY];
  return {
    store: useWrite<Data>({
      command: "create_mustahiq",
      args: (data) => ({ data }),
      success: ["Mustahiq Berhasil Ditambahkan", "Data penerima manfaat kini telah tersimpan di sistem."],
      failure: ["Gagal Menambahkan Mustahiq", "Gagal menambahkan Mustahiq"],
      stale,
    }),
    update: useWrite<Data>({
      command: "update_mustahiq",
      args: (data) => ({ id, data }),
      success: ["Data Mustahiq Diperbarui", "Perubahan informasi telah berhasil disinkronkan."],
      failure: ["Gagal Memperbarui Data", "Gagal memperbarui data"],
      stale,
    }),
    remove: useWrite<string>({
      command: "delete_mustahiq",
      args: (rowId) => ({ id: rowId }),
      success: ["Mustahiq Berhasil Dihapus", "Data telah dihapus secara permanen dari direktori."],
      failure: ["Gagal Menghapus Data", "Gagal menghapus Mustahiq"],
      stale,
    }),
  };
}

export function useZakatReceiptMutations() {
  const stale: [string, string] = [RECEIPT_KEY, DASHBOARD_KEY];
  return {
    store: useWrite<Data>({
      command: "create_zakat_receipt",
      args: (data) => ({ data }),
      success: ["Penerimaan Zakat Dicatat", "Transaksi telah berhasil diverifikasi dan disimpan."],
      failure: ["Gagal Mencatat Zakat", "Gagal mencatat penerimaan"],
      stale,
    }),
    remove: useWrite<string>({
      command: "delete_zakat_receipt",
      args: (rowId) => ({ id: rowId }),
      success: ["Catatan Zakat Dihapus", "Transaksi telah dibatalkan dan saldo disesuaikan."],
      failure: ["Gagal Menghapus Catatan", "Gagal menghapus penerimaan"],
      stale,
    }),
  };
}

export function useZakatDistributionMutations() {
  const stale: [string, string] = [DISTRIBUTION_KEY, DASHBOARD_KEY];
  return {
    store: useWrite<Data>({
      command: "create_zakat_distribution",
      args: (data) => ({ data }),
      success: ["Penyaluran Zakat Berhasil", "Bantuan telah berhasil disalurkan dan dicatat."],
      failure: ["Gagal Menyalurkan Zakat", "Gagal mencatat penyaluran"],
      stale,
    }),
    remove: useWrite<string>({
      command: "delete_zakat_distribution",
      args: (rowId) => ({ id: rowId }),
      success: ["Penyaluran Zakat Dibatalkan", "Data transaksi telah dihapus dari sistem."],
      failure: ["Gagal Menghapus Data", "Gagal menghapus penyaluran"],
      stale,
    }),
  };
}
