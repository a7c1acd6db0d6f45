// The month's report: its figures from the server through the REST pass-through, its workbook
// through the host's export command.
import { apiClient } from "../../lib/apiClient";
import { invokeCommand } from "../../lib/host";
import { useResourceQuery, type QueryDecl } from "../../ui";

export const LAPORAN_KEY = "laporan";
/** The host's answer when the user closed the save dialog. */
export const EXPORT_CANCELLED = "Export dibatalkan";

export const laporanApi = {
  getLaporan: async (month: string, year: string): Promise<unknown> =>
    (await apiClient.get(`/laporan?month=${encodeURIComponent(month)}&year=${encodeURIComponent(year)}`)).data,
  exportLaporan: (month: string, year: string) => invokeCommand<string>("export_laporan", { month: String(month), year: String(year) }),
};

export const monthReport = {
  key: (month: string, year: string) => [LAPORAN_KEY, month, year],
  fetch: async (month: string, year: string) => {
    const body = await laporanApi.getLaporan(month, year);
    const data = typeof body === "object" && body !== null ? (body as { data?: unknown }).data : undefined;
    // A body without data is a failed load, not an empty report.
    if (data === undefined) throw new Error("Balasan laporan tidak berisi data");
    return data;
  },
  staleTime: 300_000,
} satisfies QueryDecl<[string, string], unknown>;

export const useLaporan = (month: string, year: string) => useResourceQuery(monthReport, month, year);
