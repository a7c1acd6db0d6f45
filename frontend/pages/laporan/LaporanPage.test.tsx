import { afterEach, describe, expect, it, vi } from "vitest";
import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { openSignedIn } from "../../test/renderApp";
import { toast } from "../../ui";

afterEach(() => vi.restoreAllMocks());

const report = {
  summary: { pemasukan_bulan_ini: 1500000, pengeluaran_bulan_ini: 400000, saldo_akhir_bulan: 1100000, saldo_total_kas: 9000000 },
  breakdown: {
    pemasukan: [
      { category: "infaq_tromol", total: 1000000 },
      { category: "zakat_fitrah", total: 500000 },
    ],
    pengeluaran: "tidak ada",
  },
};

describe("report page", () => {
  it("reads the address once, shows the month and ignores lists that are no lists", async () => {
    const paths: string[] = [];
    openSignedIn("/laporan?month=02&year=2024", "bendahara", {}, (req) => {
      paths.push(req.path);
      return { data: report };
    });
    const income = await screen.findByRole("region", { name: "Rincian Pemasukan" });
    expect(await within(income).findByText("Infaq tromol")).toBeInTheDocument();
    expect(within(income).getByText("2 Kategori")).toBeInTheDocument();
    expect(within(screen.getByRole("region", { name: "Rincian Pengeluaran" })).getByText("Tidak ada pengeluaran")).toBeInTheDocument();
    expect(screen.getByText("Perbandingan Pemasukan & Pengeluaran Februari.")).toBeInTheDocument();
    expect(paths).toEqual(["/laporan?month=02&year=2024"]);
  });

  it("sends an address's one-digit month as written, while the drop-down names it", async () => {
    const paths: string[] = [];
    const { bridge } = openSignedIn(
      "/laporan?month=3&year=2025",
      "bendahara",
      { export_laporan: () => "/tmp/Laporan_3_2025.xlsx" },
      (req) => {
        paths.push(req.path);
        return { data: report };
      },
    );
    await screen.findByRole("region", { name: "Rincian Pemasukan" });
    expect(within(screen.getByTestId("report-month")).getByRole("button")).toHaveTextContent("Maret");
    fireEvent.click(screen.getByRole("button", { name: /Unduh Laporan Excel/ }));
    await waitFor(() => expect(bridge.callsOf("export_laporan")).toEqual([{ month: "3", year: "2025" }]));
    expect(paths).toEqual(["/laporan?month=3&year=2025"]);
  });

  it.each([["month=13&year=2024"], ["month=1%26x&year=20244"]])("an address that is no month (%s) opens on today", async (query) => {
    const paths: string[] = [];
    openSignedIn(`/laporan?${query}`, "bendahara", {}, (req) => {
      paths.push(req.path);
      return { data: report };
    });
    await screen.findByRole("region", { name: "Rincian Pemasukan" });
    const now = new Date();
    const month = String(now.getMonth() + 1).padStart(2, "0");
    const year = query.includes("year=2024") && !query.includes("20244") ? "2024" : String(now.getFullYear());
    expect(paths[0]).toBe(`/laporan?month=${month}&year=${year}`);
  });

  it("a closed dialog shows nothing; a refusal and a success show their notices", async () => {
    const answers: Array<() => unknown> = [
      () => {
        throw "Export dibatalkan";
      },
      () => {
        throw "Gagal fetch laporan: 403 Forbidden";
      },
      () => "/home/bendahara/Laporan_02_2024.xlsx",
    ];
    const { bridge } = openSignedIn("/laporan?month=02&year=2024", "bendahara", { export_laporan: () => answers.shift()!() }, () => ({
      data: report,
    }));
    const error = vi.spyOn(toast, "error");
    const success = vi.spyOn(toast, "success");
    const button = await screen.findByRole("button", { name: /Unduh Laporan Excel/ });

    fireEvent.click(button);
    await waitFor(() => expect(bridge.callsOf("export_laporan")).toHaveLength(1));
    await waitFor(() => expect(screen.getByRole("button", { name: /Unduh Laporan Excel/ })).toBeEnabled());
    expect(error).not.toHaveBeenCalled();

    fireEvent.click(screen.getByRole("button", { name: /Unduh Laporan Excel/ }));
    await waitFor(() => expect(error).toHaveBeenCalledWith("Gagal mengunduh laporan. Pastikan Anda memiliki akses."));

    fireEvent.click(await screen.findByRole("button", { name: /Unduh Laporan Excel/ }));
    await waitFor(() => expect(success).toHaveBeenCalledWith("Laporan berhasil disimpan di: /home/bendahara/Laporan_02_2024.xlsx"));
    expect(bridge.callsOf("export_laporan")[0]).toEqual({ month: "02", year: "2024" });
  });

  it("a reply without data is a failed load", async () => {
    openSignedIn("/laporan", "bendahara", {}, () => ({ message: "kosong" }));
    expect(
      await screen.findByText("Terjadi kesalahan saat memuat data. Periksa koneksi Anda dan coba lagi.", {}, { timeout: 5000 }),
    ).toBeInTheDocument();
  });
});
