// The dashboard reads its figures in Jakarta time here, where a zone-less server time of 10:00 is
// 17:00 on the user's clock.
(globalThis as unknown as { process: { env: Record<string, string> } }).process.env.TZ = "Asia/Jakarta";

import { describe, expect, it } from "vitest";
import "dayjs/locale/id";
import dayjs from "dayjs";
import { DEFAULT_DASHBOARD, agendaEntries, bannerPeriod, isIncome, nextAgenda, readDashboard, roleLabel, transactionDate } from "./model";

dayjs.locale("id");

describe("readDashboard", () => {
  const full = {
    data: {
      total_saldo: 5_000_000,
      total_zakat: "750000",
      pemasukan_bulan_ini: 1_200_000,
      pengeluaran_bulan_ini: 300_000,
      recent_transactions: { items: [{ id: 1, category: "infaq", type: "in", amount: 50_000 }] },
      chart_data: [{ name: "Jul", pemasukan: 10, pengeluaran: 5 }],
      stats: { kas_count: 40, zakat: { total_muzakki: 24, total_mustahiq: 14 }, inventaris: null },
    },
  };

  it("maps the data object and takes the recent list from items or the bare list", () => {
    const d = readDashboard(full);
    expect(d.totalSaldo).toBe(5_000_000);
    expect(d.totalZakat).toBe(750_000);
    expect(d.recentTransactions).toHaveLength(1);
    expect(d.chartData).toEqual([{ name: "Jul", pemasukan: 10, pengeluaran: 5 }]);
    expect(d.totalKasTransactions).toBe(40);
    expect(d.zakatStats).toEqual({ total_muzakki: 24, total_mustahiq: 14 });
    expect(d.inventarisStats).toBeNull();
    const bare = readDashboard({ data: { ...full.data, recent_transactions: full.data.recent_transactions.items } });
    expect(bare.recentTransactions).toEqual(d.recentTransactions);
  });

  it.each([
    ["no data object", { total_saldo: 1 }],
    ["data is a list", { data: [] }],
    ["a text reply", "<html>"],
    ["null", null],
  ])("gives the defaults for %s", (_, reply) => {
    expect(readDashboard(reply)).toEqual(DEFAULT_DASHBOARD);
  });

  it.each([
    ["a text", "tidak ada"],
    ["a number", 7],
    ["an object without items", { data: [] }],
    ["items that is a text", { items: "x" }],
  ])("reads a list member holding %s as no rows", (_, value) => {
    const d = readDashboard({ data: { recent_transactions: value, chart_data: value, stats: "x" } });
    expect(d.recentTransactions).toEqual([]);
    expect(d.chartData).toEqual([]);
    expect(d.zakatStats).toBeNull();
  });

  it("drops rows that are no objects and reads unreadable figures as 0", () => {
    const d = readDashboard({
      data: { total_saldo: "banyak", recent_transactions: [null, 3, { id: "a" }], chart_data: [{ name: "Jan", pemasukan: "x" }] },
    });
    expect(d.totalSaldo).toBe(0);
    expect(d.recentTransactions).toEqual([{ id: "a" }]);
    expect(d.chartData).toEqual([{ name: "Jan", pemasukan: 0, pengeluaran: 0 }]);
  });
});

describe("income and labels", () => {
  it.each([
    ["in", true],
    ["pemasukan", true],
    ["out", false],
    ["pengeluaran", false],
    [undefined, false],
  ])("type %s is income: %s", (type, income) => {
    expect(isIncome(type)).toBe(income);
  });

  it.each([
    ["super_admin", "Super Admin"],
    ["petugas_zakat", "Petugas Zakat"],
    ["bendahara", "Bendahara"],
  ])("role %s shows as %s", (role, label) => {
    expect(roleLabel(role)).toBe(label);
  });

  it("names the banner's period by the range", () => {
    const now = new Date(2024, 6, 3, 12);
    expect(bannerPeriod("this_year", now)).toBe("2024");
    expect(bannerPeriod("this_month", now)).toBe("Juli 2024");
  });

  it.each([
    ["2024-07-01", "01 Jul 2024"],
    ["2024-06-30 20:00:00", "01 Jul 2024"],
    ["2024-06-30T20:00:00+07:00", "30 Jun 2024"],
    ["kemarin", "-"],
    [null, "-"],
  ])("transaction date %s shows as %s", (text, shown) => {
    expect(transactionDate(text)).toBe(shown);
  });
});

describe("nextAgenda", () => {
  const now = new Date(2024, 6, 3, 15, 0); // Wednesday 3 July, 15:00 in Jakarta
  const at = (title: string, start_time: string | null) => ({ title, start_time });

  it("keeps entries after today's midnight and before the end of the third day after, reading server times as UTC", () => {
    const entries = [
      at("midnight today", "2024-07-02 17:00:00"), // 00:00 on 3 July in Jakarta: excluded
      at("past", "2024-06-30 03:00:00"),
      at("too late", "2024-07-06 17:00:00"), // 00:00 on 7 July
      at("last minute", "2024-07-06 16:59:00"), // 23:59 on 6 July
    ];
    expect(nextAgenda(entries, now)?.entry.title).toBe("last minute");
  });

  it("picks the earliest entry in the window, including one that began earlier today", () => {
    const entries = [at("later", "2024-07-04 03:00:00"), at("this morning", "2024-07-03 01:00:00"), at("no time", null)];
    const next = nextAgenda(entries, now);
    expect(next?.entry.title).toBe("this morning");
    expect(dayjs(next?.start).format("HH:mm")).toBe("08:00");
  });

  it("reads the agenda answer's items, or the list itself", () => {
    expect(agendaEntries({ items: [at("a", null)], meta: {} })).toHaveLength(1);
    expect(agendaEntries([at("a", null)])).toHaveLength(1);
    expect(agendaEntries(undefined)).toEqual([]);
    expect(agendaEntries({ items: "x" })).toEqual([]);
  });
});
