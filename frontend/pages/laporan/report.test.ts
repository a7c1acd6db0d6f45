import { describe, expect, it } from "vitest";
import { categoryLabel, pieSlices, readReport, reportMoney } from "./report";

describe("report payload", () => {
  it.each([
    ["nothing", undefined],
    ["a text", "rusak"],
    ["lists that are not lists", { breakdown: { pemasukan: "x", pengeluaran: { a: 1 } } }],
    ["null members", { summary: null, breakdown: null }],
  ])("reads %s as zeros and empty lists", (_, data) => {
    const report = readReport(data);
    expect(report.breakdown).toEqual({ pemasukan: [], pengeluaran: [] });
    expect(Object.values(report.summary)).toEqual([0, 0, 0, 0]);
  });

  it("keeps the server's order and drops entries that are not items", () => {
    const report = readReport({
      breakdown: {
        pemasukan: [{ category: "zakat_fitrah", total: 5 }, 3, { category: 1, total: "2" }],
        pengeluaran: [],
      },
    });
    expect(report.breakdown.pemasukan).toEqual([
      { category: "zakat_fitrah", total: 5 },
      { category: "", total: "2" },
    ]);
  });

  it("draws the pie only when a figure is above zero, numeric texts included", () => {
    const summary = readReport({ summary: {} }).summary;
    expect(pieSlices(summary)).toEqual([]);
    expect(pieSlices({ ...summary, pemasukan_bulan_ini: "abc" })).toEqual([]);
    expect(pieSlices({ ...summary, pemasukan_bulan_ini: "1500.50" })).toEqual([
      { name: "Pemasukan", value: 1500.5, color: "#10b981" },
      { name: "Pengeluaran", value: 0, color: "#ef4444" },
    ]);
  });

  it.each([
    ["zakat_fitrah", "Zakat fitrah"],
    ["infaq_tromol", "Infaq tromol"],
    ["", "-"],
  ])("labels %j as %j", (category, label) => {
    expect(categoryLabel(category)).toBe(label);
  });

  it("shows missing money as zero rupiah", () => {
    expect(reportMoney(null)).toBe(reportMoney(0));
    expect(reportMoney(1500000).replace(/\s/g, " ")).toBe("Rp 1.500.000");
  });
});
