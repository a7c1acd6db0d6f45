import { describe, expect, it } from "vitest";
import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { installFakeBridge } from "../../test/fakeBridge";
import { renderApp, signedInStatus } from "../../test/renderApp";

type Request = { method: string; path: string };

const rows = (n: number) =>
  Array.from({ length: n }, (_, i) => ({
    id: `k${i}`,
    category: i === 0 ? "infaq_tromol" : "operasional",
    type: ["in", "out", "pemasukan"][i % 3],
    amount: 50000 + i,
    transaction_date: "2024-07-01",
  }));

const reply = {
  data: {
    total_saldo: 5_000_000,
    total_zakat: 750_000,
    pemasukan_bulan_ini: 1_200_000,
    pengeluaran_bulan_ini: 300_000,
    recent_transactions: { items: rows(7) },
    chart_data: [{ name: "Jul", pemasukan: 10, pengeluaran: 5 }],
    stats: {
      kas_count: 40,
      zakat: { total_muzakki: 24, total_mustahiq: 14 },
      inventaris: { total_items: 15, good_items: 9, broken_items: 4 },
    },
  },
};

function openDashboard(role: string, answer: (path: string) => unknown = () => reply, agenda: unknown[] = []) {
  const bridge = installFakeBridge({
    get_auth_status: () => signedInStatus(role),
    start_app_pulse: () => null,
    get_sync_status: () => ({ pending: 0, failed: 0 }),
    list_agenda: () => ({ items: agenda, meta: { current_page: 1, last_page: 1, total: agenda.length } }),
    api_request: (args) => answer((args.request as Request).path),
  });
  return { bridge, ...renderApp("/dashboard") };
}

const dashboardCalls = (bridge: ReturnType<typeof installFakeBridge>) =>
  bridge
    .callsOf("api_request")
    .map((a) => (a.request as Request).path)
    .filter((p) => p.startsWith("/dashboard"));

describe("dashboard", () => {
  it.each([
    ["super_admin", { cash: true, zakat: false, inventory: false, agenda: true, agendaLink: true }],
    ["bendahara", { cash: true, zakat: false, inventory: false, agenda: true, agendaLink: true }],
    ["petugas_zakat", { cash: false, zakat: true, inventory: false, agenda: true, agendaLink: true }],
    // The agenda page is closed to a secretary: the panel shows, but no link leads there.
    ["sekretaris", { cash: false, zakat: false, inventory: true, agenda: true, agendaLink: false }],
    ["imam", { cash: false, zakat: false, inventory: false, agenda: false, agendaLink: false }],
  ])("shows %s the blocks of that role", async (role, shown) => {
    const { bridge } = openDashboard(role);
    expect(await screen.findByText(/Assalamu'alaikum/)).toBeInTheDocument();
    if (shown.agenda) {
      expect(await screen.findByText("Agenda Mendatang")).toBeInTheDocument();
      expect(await screen.findByText("Tidak ada agenda H-3")).toBeInTheDocument();
    } else {
      await waitFor(() => expect(dashboardCalls(bridge)).toHaveLength(1));
      expect(screen.queryByText("Agenda Mendatang")).toBeNull();
      expect(bridge.callsOf("list_agenda")).toHaveLength(0);
    }
    const agendaLinks = screen.queryAllByRole("link", { name: /Semua/ }).filter((a) => a.getAttribute("href") === "/agenda");
    expect(agendaLinks).toHaveLength(shown.agendaLink ? 1 : 0);
    if (shown.cash) {
      expect(await screen.findByText("Arus Kas Terkini")).toBeInTheDocument();
      expect(screen.getByTestId("kas-stat-cards")).toBeInTheDocument();
      expect(screen.getByText("Transaksi Terbaru")).toBeInTheDocument();
      expect(screen.getByRole("link", { name: "Lihat Disini" })).toHaveAttribute("href", "/laporan");
    } else {
      await waitFor(() => expect(screen.queryByTestId("kas-stat-cards")).toBeNull());
      expect(screen.queryByText("Transaksi Terbaru")).toBeNull();
      expect(screen.queryByText("Lihat Disini")).toBeNull();
    }
    if (shown.zakat) expect(await screen.findByText("24 Orang")).toBeInTheDocument();
    else expect(screen.queryByText("Total Muzakki")).toBeNull();
    if (shown.inventory) expect(await screen.findByText("9 Unit")).toBeInTheDocument();
    else expect(screen.queryByText("Total Item Inventaris")).toBeNull();
  });

  it("shows the next agenda entry of the coming days, its time read as UTC", async () => {
    const now = Date.now();
    const inHours = (h: number) => new Date(now + h * 3600_000).toISOString().slice(0, 19).replace("T", " ");
    openDashboard("sekretaris", () => reply, [
      { id: "a", title: "Rapat Pengurus", start_time: inHours(30), location: null, description: null },
      { id: "b", title: "Kajian Subuh", start_time: inHours(1), location: "Masjid Utama", description: "Tafsir" },
      { id: "c", title: "Bulan Depan", start_time: inHours(24 * 30) },
    ]);
    const panel = await screen.findByTestId("upcoming-agenda");
    expect(within(panel).getByText("Kajian Subuh")).toBeInTheDocument();
    expect(within(panel).getByText("Masjid Utama")).toBeInTheDocument();
    const start = new Date(Math.floor((now + 3600_000) / 1000) * 1000);
    const hhmm = `${String(start.getHours()).padStart(2, "0")}:${String(start.getMinutes()).padStart(2, "0")}`;
    expect(within(panel).getByText(hhmm)).toBeInTheDocument();
  });

  it("greets the user by name and role", async () => {
    openDashboard("petugas_zakat");
    expect(await screen.findByText("Assalamu'alaikum, Ahmad! 👋")).toBeInTheDocument();
    expect(screen.getByText("Petugas Zakat")).toBeInTheDocument();
  });

  it("a range tab fetches that period and renames the badges and the banner", async () => {
    const { bridge } = openDashboard("super_admin");
    expect(await screen.findByText(/^Laporan Keuangan \S+ \d{4}$/)).toBeInTheDocument();
    // The banner is drawn from the chosen period alone, before the bridge has been asked.
    await waitFor(() => expect(dashboardCalls(bridge)).toEqual(["/dashboard?range=this_month"]));
    fireEvent.click(screen.getByRole("tab", { name: "Tahun Ini" }));
    await waitFor(() => expect(dashboardCalls(bridge)).toEqual(["/dashboard?range=this_month", "/dashboard?range=this_year"]));
    expect(await screen.findByText(/^Laporan Keuangan \d{4}$/)).toBeInTheDocument();
    expect(screen.getByText("Unduh rekapitulasi pemasukan dan pengeluaran tahun ini.")).toBeInTheDocument();
    expect(screen.getByRole("tab", { name: "Tahun Ini" })).toHaveAttribute("aria-selected", "true");
  });

  it("counts both in and pemasukan as income, shows five rows and the rest in the footer", async () => {
    openDashboard("bendahara");
    const list = await screen.findByTestId("recent-transactions");
    const items = within(list).getAllByRole("listitem");
    expect(items).toHaveLength(5);
    expect(items.map((li) => li.querySelector("[data-direction]")?.getAttribute("data-direction"))).toEqual([
      "in",
      "out",
      "in",
      "in",
      "out",
    ]);
    expect(within(items[0]).getByText("+Rp 50.000")).toBeInTheDocument();
    expect(within(items[0]).getByText("INFAQ TROMOL")).toBeInTheDocument();
    expect(within(items[1]).getByText("-Rp 50.001")).toBeInTheDocument();
    expect(within(items[0]).getByText("01 Jul 2024")).toBeInTheDocument();
    expect(screen.getByText("... dan 35 lainnya")).toBeInTheDocument();
  });

  it("a reply without zakat figures hides the zakat block once loaded, and an odd reply never breaks the page", async () => {
    openDashboard("petugas_zakat", () => ({ data: { recent_transactions: "x", chart_data: 5, stats: { zakat: "x" } } }));
    expect(await screen.findByText("Agenda Mendatang")).toBeInTheDocument();
    await waitFor(() => expect(screen.queryByText("Total Muzakki")).toBeNull());
  });
});
