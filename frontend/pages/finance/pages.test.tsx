import { afterEach, describe, expect, it, vi } from "vitest";
import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import type { InitialEntry } from "react-router";
import { installFakeBridge, type CommandHandler } from "../../test/fakeBridge";
import { renderApp, signedInStatus } from "../../test/renderApp";
import { toast } from "../../ui";

type Api = { method: string; path: string; body?: unknown };

function openPage(path: InitialEntry, role: string, handlers: Record<string, CommandHandler> = {}, api?: (req: Api) => unknown) {
  const bridge = installFakeBridge({
    get_auth_status: () => signedInStatus(role),
    start_app_pulse: () => null,
    get_sync_status: () => ({ pending: 0, failed: 0 }),
    api_request: (args) => {
      const req = args.request as Api;
      if (api) return api(req);
      throw `no answer for ${req.method} ${req.path}`;
    },
    ...handlers,
  });
  const app = renderApp(path);
  return { bridge, ...app };
}

const record = {
  masjid_name: "Masjid Al-Ikhlas",
  masjid_address: "Jl. Merdeka 17",
  contact_phone: "0812",
  zakat_fitrah_amount: "45000",
};

afterEach(() => vi.restoreAllMocks());

describe("settings page", () => {
  it("a failed load shows the error and no form, and the retry brings the record", async () => {
    let fail = true;
    const { bridge } = openPage("/settings", "super_admin", {
      get_settings: () => {
        if (fail) throw "Gagal memuat pengaturan (Offline & No Cache)";
        return record;
      },
    });
    expect(await screen.findByText("Gagal memuat pengaturan (Offline & No Cache)", {}, { timeout: 5000 })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: /Simpan Perubahan/ })).toBeNull();
    expect(screen.queryByLabelText("Nama Masjid")).toBeNull();
    fail = false;
    fireEvent.click(screen.getByRole("button", { name: /Coba Lagi/ }));
    expect(await screen.findByDisplayValue("Masjid Al-Ikhlas")).toBeInTheDocument();
    expect(bridge.callsOf("update_settings")).toEqual([]);
  });

  it("saves the four texts as typed and keeps edits a later load brings", async () => {
    let answer = record;
    const { bridge, queryClient } = openPage("/settings", "super_admin", {
      get_settings: () => answer,
      update_settings: () => ({ message: "ok" }),
    });
    const name = await screen.findByLabelText("Nama Masjid");
    expect(name).toHaveValue("Masjid Al-Ikhlas");
    fireEvent.change(name, { target: { value: " Masjid Raya " } });
    fireEvent.change(screen.getByLabelText("Ketetapan Zakat Fitrah (Rp/Jiwa)"), { target: { value: "" } });

    // A reload that arrives meanwhile does not overwrite what was typed.
    answer = { ...record, contact_phone: "0899" };
    await queryClient.invalidateQueries({ queryKey: ["settings"] });
    await waitFor(() => expect(bridge.callsOf("get_settings").length).toBe(2));
    expect(name).toHaveValue(" Masjid Raya ");
    expect(screen.getByLabelText("Kontak DKM")).toHaveValue("0812");

    const success = vi.spyOn(toast, "success");
    answer = { ...record, masjid_name: "Masjid Raya", zakat_fitrah_amount: "" };
    fireEvent.click(screen.getByRole("button", { name: /Simpan Perubahan/ }));
    await waitFor(() => expect(success).toHaveBeenCalledWith("Pengaturan Disimpan", "Konfigurasi sistem masjid telah diperbarui."));
    expect(bridge.callsOf("update_settings")).toEqual([{ payload: { ...record, masjid_name: " Masjid Raya ", zakat_fitrah_amount: "" } }]);
    // After its own save the form takes the reloaded record.
    await waitFor(() => expect(screen.getByLabelText("Nama Masjid")).toHaveValue("Masjid Raya"));
  });

  it.each([
    [
      "with the server's reason",
      'Gagal update settings: {"message":"Nama masjid wajib diisi."}',
      "Gagal update settings: Nama masjid wajib diisi.",
    ],
    ["without one", "error sending request for url (http://127.0.0.1:1/api/settings)", "Terjadi kesalahan saat memperbarui pengaturan."],
  ])("a refused save shows one failure notice %s and keeps the input", async (_, refusal, said) => {
    openPage("/settings", "super_admin", {
      get_settings: () => record,
      update_settings: () => {
        throw refusal;
      },
    });
    const error = vi.spyOn(toast, "error");
    const name = await screen.findByLabelText("Nama Masjid");
    fireEvent.change(name, { target: { value: "Baru" } });
    fireEvent.click(screen.getByRole("button", { name: /Simpan Perubahan/ }));
    await waitFor(() => expect(screen.getByRole("button", { name: /Simpan Perubahan/ })).toBeEnabled());
    expect(error.mock.calls).toEqual([["Gagal Simpan", said]]);
    expect(name).toHaveValue("Baru");
  });
});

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
    openPage("/laporan?month=02&year=2024", "bendahara", {}, (req) => {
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
    const { bridge } = openPage("/laporan?month=3&year=2025", "bendahara", { export_laporan: () => "/tmp/Laporan_3_2025.xlsx" }, (req) => {
      paths.push(req.path);
      return { data: report };
    });
    await screen.findByRole("region", { name: "Rincian Pemasukan" });
    expect(within(screen.getByTestId("report-month")).getByRole("button")).toHaveTextContent("Maret");
    fireEvent.click(screen.getByRole("button", { name: /Unduh Laporan Excel/ }));
    await waitFor(() => expect(bridge.callsOf("export_laporan")).toEqual([{ month: "3", year: "2025" }]));
    expect(paths).toEqual(["/laporan?month=3&year=2025"]);
  });

  it.each([["month=13&year=2024"], ["month=1%26x&year=20244"]])("an address that is no month (%s) opens on today", async (query) => {
    const paths: string[] = [];
    openPage(`/laporan?${query}`, "bendahara", {}, (req) => {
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
    const { bridge } = openPage("/laporan?month=02&year=2024", "bendahara", { export_laporan: () => answers.shift()!() }, () => ({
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
    openPage("/laporan", "bendahara", {}, () => ({ message: "kosong" }));
    expect(
      await screen.findByText("Terjadi kesalahan saat memuat data. Periksa koneksi Anda dan coba lagi.", {}, { timeout: 5000 }),
    ).toBeInTheDocument();
  });
});

const box = {
  id: "a/b c",
  name: "Kotak Jumat",
  qr_code: "TRM-002",
  location: "Serambi",
  status: "active",
  created_at: "2025-01-01 08:00:00",
};

describe("charity-box input", () => {
  it("records one count per amount, the id as one path segment, and refreshes the cash book", async () => {
    const posts: Api[] = [];
    const { queryClient } = openPage({ pathname: "/tromol/input", state: { tromolBox: box } }, "petugas_zakat", {}, (req) => {
      posts.push(req);
      return { message: "ok" };
    });
    const refreshed = vi.spyOn(queryClient, "invalidateQueries");
    const field = await screen.findByPlaceholderText("Rp 0");
    expect(screen.getByRole("button", { name: /Simpan Data/ })).toBeDisabled();
    fireEvent.change(field, { target: { value: "15a000" } });
    expect((field as HTMLInputElement).value.replace(/\s/g, " ")).toBe("Rp 15.000");
    fireEvent.click(screen.getByRole("button", { name: /Simpan Data/ }));
    expect(await screen.findByText("Alhamdulillah!")).toBeInTheDocument();
    expect(posts).toEqual([{ method: "POST", path: "/tromol/a%2Fb%20c/input", body: { amount: 15000 } }]);
    expect(refreshed.mock.calls.map((c) => c[0]?.queryKey)).toEqual([["kas"], ["dashboard"], ["laporan"]]);

    fireEvent.click(screen.getByRole("button", { name: /Input Lagi/ }));
    expect(await screen.findByPlaceholderText("Rp 0")).toHaveValue("");
    expect(screen.getByRole("button", { name: /Simpan Data/ })).toBeDisabled();
  });

  it("opened without a box refuses to send", async () => {
    const posts: Api[] = [];
    openPage("/tromol/input", "bendahara", {}, (req) => {
      posts.push(req);
      return {};
    });
    expect(await screen.findByText("Kotak Tromol")).toBeInTheDocument();
    expect(screen.getByText("Lokasi tidak spesifik")).toBeInTheDocument();
    fireEvent.change(screen.getByPlaceholderText("Rp 0"), { target: { value: "5000" } });
    fireEvent.click(screen.getByRole("button", { name: /Simpan Data/ }));
    expect(await screen.findByText("Kotak tromol tidak valid.")).toBeInTheDocument();
    expect(posts).toEqual([]);
    // Outside the frame, the way back to the list is the page's own link.
    fireEvent.click(screen.getByRole("link", { name: /Kembali/ }));
    expect(await screen.findByText("Kotak Tromol & Amal")).toBeInTheDocument();
  });

  it("a refused count keeps the amount and says so", async () => {
    openPage({ pathname: "/tromol/input", state: { tromolBox: box } }, "bendahara", {}, () => {
      throw "API Error (422 Unprocessable Entity): {}";
    });
    const field = await screen.findByPlaceholderText("Rp 0");
    fireEvent.change(field, { target: { value: "7000" } });
    fireEvent.click(screen.getByRole("button", { name: /Simpan Data/ }));
    expect(await screen.findByText("Gagal menyimpan data")).toBeInTheDocument();
    expect((field as HTMLInputElement).value.replace(/\s/g, " ")).toBe("Rp 7.000");
  });
});

describe("charity-box list", () => {
  it("a reply whose list is no list shows the empty panel", async () => {
    openPage("/tromol", "bendahara", {}, () => ({ data: { tromolBoxes: "x" } }));
    expect(await screen.findByText("Daftar Tromol Kosong")).toBeInTheDocument();
  });

  it("an inactive box offers no input and its history link stands alone", async () => {
    openPage("/tromol", "bendahara", {}, () => ({
      data: { tromolBoxes: [box, { ...box, id: "2", name: "Kotak Lama", status: "inactive" }] },
    }));
    const cards = await screen.findAllByTestId("tromol-card");
    expect(cards).toHaveLength(2);
    const old = cards.find((c) => within(c).queryByText("Kotak Lama"))!;
    expect(within(old).getByText("Nonaktif")).toBeInTheDocument();
    expect(within(old).queryByText("Input Uang")).toBeNull();
    expect(within(old).getAllByRole("link")).toHaveLength(1);
  });
});
