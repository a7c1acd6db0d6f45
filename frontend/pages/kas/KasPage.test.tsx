import { afterEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { installFakeBridge, type CommandHandler } from "../../test/fakeBridge";
import { renderApp, signedInStatus } from "../../test/renderApp";
import { toast } from "../../ui";

const entry = (over: Record<string, unknown>) => ({
  id: "k1",
  type: "in",
  category: "infaq_tromol",
  amount: 150000,
  payment_method: "tunai",
  notes: "Setoran tromol",
  user: { id: "2", name: "Siti" },
  verified_at: null,
  created_at: "2026-03-01 10:00:00",
  ...over,
});
const pending = entry({});
const verified = entry({
  id: "k2",
  type: "out",
  category: "gaji",
  amount: 50000,
  notes: "Honor marbot",
  verified_at: "2026-03-02 08:00:00",
});
const list = (data: unknown[], meta = { current_page: 1, last_page: 3, total: 25 }) => ({ data, meta });
const summary = (saldo_akhir_bulan: unknown) => ({
  pemasukan_bulan_ini: 300000,
  pengeluaran_bulan_ini: 150000,
  saldo_akhir_bulan,
  saldo_total_kas: 1250000,
});

function openPage(path = "/kas", role = "bendahara", handlers: Record<string, CommandHandler> = {}) {
  const bridge = installFakeBridge({
    get_auth_status: () => signedInStatus(role),
    start_app_pulse: () => null,
    list_kas_transactions: () => list([pending, verified]),
    get_kas_summary: () => summary(150000),
    ...handlers,
  });
  const app = renderApp(path);
  const where = () => app.router.state.location.search;
  return { bridge, where, ...app };
}

const row = (text: string) => screen.getByText(text).closest("tr") as HTMLElement;

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllEnvs();
});

describe("cash-book page", () => {
  it("asks for this month's figures and the whole address as the list's params", async () => {
    const now = new Date();
    const { bridge } = openPage("/kas?type=in&search=tromol");
    expect(await screen.findByText("Setoran tromol")).toBeInTheDocument();
    expect(bridge.callsOf("list_kas_transactions")[0]).toEqual({ params: "type=in&search=tromol" });
    expect(bridge.callsOf("get_kas_summary")[0]).toEqual({ month: String(now.getMonth() + 1), year: String(now.getFullYear()) });
    expect(within(row("Setoran tromol")).getByText("+ Rp 150.000")).toBeInTheDocument();
    expect(within(row("Honor marbot")).getByText("- Rp 50.000")).toBeInTheDocument();
    expect(within(row("Setoran tromol")).getByText("Infaq Tromol")).toBeInTheDocument();
    expect(screen.getByText(/25/, { selector: "b" })).toBeInTheDocument();
  });

  it("shows server times in the user's zone: a zone-less time is UTC", async () => {
    vi.stubEnv("TZ", "Asia/Jakarta");
    openPage("/kas", "bendahara", {
      list_kas_transactions: () => list([pending, entry({ id: "k3", notes: "Tanpa waktu", created_at: null })]),
    });
    expect(await screen.findByText("Setoran tromol")).toBeInTheDocument();
    expect(within(row("Setoran tromol")).getByText("17:00")).toBeInTheDocument();
    expect(within(row("Setoran tromol")).getByText("01 Mar 2026")).toBeInTheDocument();
    expect(within(row("Tanpa waktu")).getAllByText("-")).toHaveLength(2);
  });

  it("entries without an id each keep a row of their own across a refresh", async () => {
    const duplicateKey = vi.spyOn(console, "error");
    let reply = list([entry({ id: "", notes: "Tanpa id pertama" }), entry({ id: "", notes: "Tanpa id kedua" }), pending]);
    const { queryClient } = openPage("/kas", "bendahara", { list_kas_transactions: () => reply });
    expect(await screen.findByText("Tanpa id pertama")).toBeInTheDocument();
    expect(screen.getByText("Tanpa id kedua")).toBeInTheDocument();

    reply = list([entry({ id: "", notes: "Tanpa id kedua" }), pending]);
    await act(async () => queryClient.invalidateQueries({ queryKey: ["kas"] }));
    await waitFor(() => expect(screen.queryByText("Tanpa id pertama")).toBeNull());
    const notes = screen.getAllByRole("row").map((r) => within(r).queryByText(/Tanpa id|Setoran tromol/)?.textContent);
    expect(notes.filter(Boolean)).toEqual(["Tanpa id kedua", "Setoran tromol"]);
    expect(duplicateKey.mock.calls.filter((call) => String(call[0]).includes("same key"))).toEqual([]);
  });

  it("toggles the sort and keeps one kind's categories in the menu", async () => {
    const { where } = openPage("/kas?category=infaq");
    fireEvent.click(await screen.findByRole("button", { name: "Terbaru" }));
    await waitFor(() => expect(where()).toBe("?category=infaq&sort=terlama&page=1"));
    expect(await screen.findByRole("button", { name: "Terlama" })).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Terlama" }));
    await waitFor(() => expect(where()).toBe("?category=infaq&sort=terbaru&page=1"));

    fireEvent.click(screen.getByRole("tab", { name: "Keluar" }));
    await waitFor(() => expect(where()).toBe("?sort=terbaru&page=1&type=out"));
    fireEvent.click(screen.getByRole("button", { name: "Semua Kategori" }));
    const menu = await screen.findByRole("menu");
    expect(
      within(menu)
        .getAllByRole("menuitem")
        .map((i) => i.textContent),
    ).toEqual(["Semua Kategori", "Operasional", "Gaji", "Lainnya"]);
    fireEvent.click(within(menu).getByRole("menuitem", { name: "Gaji" }));
    await waitFor(() => expect(where()).toBe("?sort=terbaru&page=1&type=out&category=gaji"));
  });

  it.each([
    [-150000, "Defisit Bersih", "-Rp 150.000"],
    [0, "Surplus Bersih", "Rp 0"],
    [150000, "Surplus Bersih", "+Rp 150.000"],
  ])("a month's result of %s shows %s", async (result, label, shown) => {
    openPage("/kas", "bendahara", { get_kas_summary: () => summary(result) });
    const cards = await screen.findByTestId("kas-stat-cards");
    // The figures keep the currency format's no-break space.
    const text = () => cards.textContent!.replace(/\u00a0/g, " ");
    await waitFor(() => expect(text()).toContain("Rp 1.250.000"));
    expect(within(cards).getByText(label)).toBeInTheDocument();
    expect(text()).toContain(shown);
    if (result <= 0) expect(text()).not.toContain("+");
  });

  it("treasurers verify what is pending and never see a delete button", async () => {
    let finish!: (v: unknown) => void;
    const { bridge } = openPage("/kas", "bendahara", { verify_kas_transaction: () => new Promise((r) => (finish = r)) });
    await screen.findByText("Setoran tromol");
    expect(within(row("Honor marbot")).queryByRole("button", { name: "Verifikasi" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Hapus" })).toBeNull();
    const success = vi.spyOn(toast, "success");

    fireEvent.click(within(row("Setoran tromol")).getByRole("button", { name: "Verifikasi" }));
    const dialog = await screen.findByRole("dialog");
    expect(within(dialog).getByText("Verifikasi Transaksi?")).toBeInTheDocument();
    fireEvent.click(within(dialog).getByRole("button", { name: "Konfirmasi" }));
    const busy = await within(dialog).findByRole("button", { name: "Memproses..." });
    expect(busy).toBeDisabled();
    fireEvent.click(busy);
    expect(bridge.callsOf("verify_kas_transaction")).toEqual([{ id: "k1" }]);
    const listsBefore = bridge.callsOf("list_kas_transactions").length;
    await act(async () => finish({ message: "ok" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(success).toHaveBeenCalledWith("Transaksi Terverifikasi", "Status keuangan kini telah divalidasi oleh sistem.");
    expect(bridge.callsOf("list_kas_transactions").length).toBeGreaterThan(listsBefore);
  });

  it("a refused delete keeps its dialog open with the fixed notice", async () => {
    const { bridge } = openPage("/kas", "super_admin", {
      delete_kas_transaction: () => {
        throw "Gagal menghapus transaksi (404 Not Found): {}";
      },
    });
    const error = vi.spyOn(toast, "error");
    await screen.findByText("Setoran tromol");
    fireEvent.click(within(row("Honor marbot")).getByRole("button", { name: "Hapus" }));
    const dialog = await screen.findByRole("dialog");
    expect(within(dialog).getByText("Hapus Transaksi Kas?")).toBeInTheDocument();
    fireEvent.click(within(dialog).getByRole("button", { name: "Konfirmasi" }));
    await waitFor(() => expect(error).toHaveBeenCalledWith("Gagal Menghapus", "Data transaksi tidak dapat dihapus saat ini."));
    expect(screen.getByRole("dialog")).toBeInTheDocument();
    expect(bridge.callsOf("delete_kas_transaction")).toEqual([{ id: "k2" }]);
  });

  it("a change also refreshes the report's figures", async () => {
    const { queryClient } = openPage("/kas", "super_admin", { delete_kas_transaction: () => ({ message: "ok" }) });
    await screen.findByText("Setoran tromol");
    queryClient.setQueryData(["laporan", "03", "2026"], { data: {} });
    fireEvent.click(within(row("Honor marbot")).getByRole("button", { name: "Hapus" }));
    fireEvent.click(within(await screen.findByRole("dialog")).getByRole("button", { name: "Konfirmasi" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(queryClient.getQueryState(["laporan", "03", "2026"])?.isInvalidated).toBe(true);
  });
});

describe("cash-book drawer", () => {
  async function openDrawer(handlers: Record<string, CommandHandler> = {}) {
    const page = openPage("/kas", "bendahara", handlers);
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "Catat Transaksi" }));
    const drawer = await screen.findByRole("dialog", { name: "Catat Transaksi" });
    return { ...page, user, drawer };
  }

  it("checks the amount first, then the kind, then the category", async () => {
    const { user, drawer, bridge } = await openDrawer();
    const save = within(drawer).getByRole("button", { name: "Simpan Transaksi" });
    await user.click(save);
    expect(await within(drawer).findByText("Nominal harus lebih dari 0")).toBeInTheDocument();

    await user.click(within(drawer).getByRole("button", { name: "Pemasukan" }));
    await user.type(within(drawer).getByLabelText("Nominal (Rp) *"), "25000");
    expect(within(drawer).queryByText("Nominal harus lebih dari 0")).toBeNull();
    await user.type(within(drawer).getByLabelText("Keterangan *"), "Infaq (Jumat)");
    expect(within(drawer).getByLabelText("Keterangan *")).toHaveValue("Infaq Jumat");
    await user.click(save);
    expect(await within(drawer).findByText("Kategori harus dipilih")).toBeInTheDocument();
    expect(bridge.callsOf("create_kas_transaction")).toHaveLength(0);
  });

  it("a kind or category message stays through a failed save; only the amount clears its own", async () => {
    const { user, drawer } = await openDrawer({
      create_kas_transaction: () => {
        throw "Gagal membuat transaksi (500 Internal Server Error): {}";
      },
    });
    await user.click(within(drawer).getByRole("button", { name: "Pemasukan" }));
    await user.type(within(drawer).getByLabelText("Nominal (Rp) *"), "25000");
    await user.type(within(drawer).getByLabelText("Keterangan *"), "Infaq");
    await user.click(within(drawer).getByRole("button", { name: "Simpan Transaksi" }));
    expect(await within(drawer).findByText("Kategori harus dipilih")).toBeInTheDocument();

    await user.click(within(drawer).getByRole("button", { name: "Pilih Jenis Transaksi Dahulu" }));
    await user.click(await screen.findByRole("option", { name: "Infaq / Sedekah" }));
    await user.click(within(drawer).getByRole("button", { name: "Simpan Transaksi" }));
    expect(await within(drawer).findByText("Gagal menyimpan transaksi.")).toBeInTheDocument();
    expect(within(drawer).getByText("Kategori harus dipilih")).toBeInTheDocument();

    await user.type(within(drawer).getByLabelText("Nominal (Rp) *"), "0");
    expect(within(drawer).queryByText("Gagal menyimpan transaksi.")).toBeNull();
    expect(within(drawer).getByText("Kategori harus dipilih")).toBeInTheDocument();

    await user.click(within(drawer).getByRole("button", { name: "Batal" }));
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "Catat Transaksi" })).toBeNull());
    await user.click(screen.getByRole("button", { name: "Catat Transaksi" }));
    const again = await screen.findByRole("dialog", { name: "Catat Transaksi" });
    expect(within(again).queryByText("Kategori harus dipilih")).toBeNull();
  });

  it("a new kind empties the category; a saved entry is sent as a number and closes the drawer", async () => {
    const { user, drawer, bridge } = await openDrawer({ create_kas_transaction: () => ({ message: "ok" }) });
    await user.click(within(drawer).getByRole("button", { name: "Pemasukan" }));
    await user.click(within(drawer).getByRole("button", { name: "Pilih Jenis Transaksi Dahulu" }));
    await user.click(await screen.findByRole("option", { name: "Infaq / Sedekah" }));
    await user.click(within(drawer).getByRole("button", { name: "Pengeluaran" }));
    expect(within(drawer).getByRole("button", { name: "Pilih Jenis Transaksi Dahulu" })).toBeInTheDocument();
    await user.click(within(drawer).getByRole("button", { name: "Pilih Jenis Transaksi Dahulu" }));
    await user.click(await screen.findByRole("option", { name: "Gaji" }));
    await user.type(within(drawer).getByLabelText("Nominal (Rp) *"), "2000000");
    await user.click(within(drawer).getByRole("button", { name: "Tunai" }));
    await user.click(await screen.findByRole("option", { name: "Transfer Bank" }));
    await user.type(within(drawer).getByLabelText("Keterangan *"), "Honor marbot");
    await user.click(within(drawer).getByRole("button", { name: "Simpan Transaksi" }));
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "Catat Transaksi" })).toBeNull());
    expect(bridge.callsOf("create_kas_transaction")).toEqual([
      { data: { type: "out", category: "gaji", amount: 2000000, payment_method: "transfer", notes: "Honor marbot" } },
    ]);
  });

  it("a failed save stays open with its error; the next opening starts empty", async () => {
    const reason = "Gagal membuat transaksi (422 Unprocessable Entity): {}";
    const { user, drawer } = await openDrawer({
      create_kas_transaction: () => {
        throw reason;
      },
    });
    const error = vi.spyOn(toast, "error");
    await user.click(within(drawer).getByRole("button", { name: "Pemasukan" }));
    await user.click(within(drawer).getByRole("button", { name: "Pilih Jenis Transaksi Dahulu" }));
    await user.click(await screen.findByRole("option", { name: "Zakat Maal" }));
    await user.type(within(drawer).getByLabelText("Nominal (Rp) *"), "100000");
    await user.type(within(drawer).getByLabelText("Keterangan *"), "Zakat");
    await user.click(within(drawer).getByRole("button", { name: "Simpan Transaksi" }));
    expect(await within(drawer).findByText("Gagal menyimpan transaksi.")).toBeInTheDocument();
    expect(error).toHaveBeenCalledWith("Gagal Mencatat Transaksi", reason);

    await user.click(within(drawer).getByRole("button", { name: "Batal" }));
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "Catat Transaksi" })).toBeNull());
    await user.click(screen.getByRole("button", { name: "Catat Transaksi" }));
    const again = await screen.findByRole("dialog", { name: "Catat Transaksi" });
    expect(within(again).getByLabelText("Nominal (Rp) *")).toHaveValue("");
    expect(within(again).getByLabelText("Keterangan *")).toHaveValue("");
    expect(within(again).queryByText("Gagal menyimpan transaksi.")).toBeNull();
  });
});
