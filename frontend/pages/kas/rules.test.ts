import { describe, expect, it } from "vitest";
import {
  NEW_KAS_ENTRY,
  amountError,
  categoryText,
  checkKasForm,
  filterLabel,
  filterMenu,
  formCategories,
  kasPayload,
  methodText,
  metaOf,
  monthLabel,
  nominalText,
  rowsOf,
  shownSort,
  sortLabel,
  summaryArgs,
  summaryOf,
  toggledSort,
  type KasForm,
} from "./rules";

describe("drawer checks", () => {
  const form = (over: Partial<KasForm>): KasForm => ({ ...NEW_KAS_ENTRY, ...over });
  it.each([
    ["nothing chosen: the amount first", {}, { amount: "Nominal harus lebih dari 0" }],
    ["a kind but no amount", { type: "in" as const }, { amount: "Nominal harus lebih dari 0" }],
    ["an amount but no kind", { amount: 5000 }, { type: "Jenis transaksi harus dipilih" }],
    ["no category", { type: "out" as const, amount: 5000 }, { category: "Kategori harus dipilih" }],
    ["a complete form", { type: "in" as const, amount: 1, category: "infaq" }, null],
  ])("%s", (_name, over, expected) => {
    expect(checkKasForm(form(over))).toEqual(expected);
  });

  it("flags only an amount above the limit", () => {
    expect(amountError(999_999_999)).toBeUndefined();
    expect(amountError(1_000_000_000)).toBe("Nominal maks Rp. 999.999.999");
  });

  it("sends exactly the five fields with the amount as a number", () => {
    const sent = kasPayload(form({ type: "in", category: "infaq", amount: 25000, payment_method: "qris", notes: "x" }));
    expect(Object.keys(sent)).toEqual(["type", "category", "amount", "payment_method", "notes"]);
    expect(sent.amount).toBe(25000);
  });

  it("offers the kind's categories, none without a kind", () => {
    expect(formCategories("").length).toBe(0);
    expect(formCategories("in").map((c) => c.value)).toEqual(["zakat_fitrah", "zakat_maal", "infaq", "infaq_tromol"]);
    expect(formCategories("out").map((c) => c.value)).toEqual(["operasional", "gaji", "lainnya"]);
  });
});

describe("filters and sort", () => {
  it("shows Terbaru until the oldest are asked for, and a press flips it", () => {
    expect([undefined, null, "", "terbaru", "terlama", "asal"].map(shownSort)).toEqual([
      "terbaru",
      "terbaru",
      "terbaru",
      "terbaru",
      "terlama",
      "terlama",
    ]);
    expect(toggledSort(undefined)).toBe("terlama");
    expect(toggledSort("terlama")).toBe("terbaru");
    expect(sortLabel(shownSort(null))).toBe("Terbaru");
  });

  it("narrows the category menu to the chosen kind", () => {
    expect(filterMenu("out").map((c) => c.label)).toEqual(["Semua Kategori", "Operasional", "Gaji", "Lainnya"]);
    expect(filterMenu("").length).toBe(8);
    expect(filterLabel("infaq")).toBe("Infaq / Sedekah");
    expect(filterLabel("tidak_ada")).toBe("Semua Kategori");
  });
});

describe("table texts", () => {
  it.each([
    ["in", 150000, "+ Rp 150.000"],
    ["out", 50000, "- Rp 50.000"],
    [null, 50000, "- Rp 50.000"],
    ["in", -5, "+ Rp 0"],
    ["out", "abc", "- Rp 0"],
  ])("type %s amount %s → %s", (type, amount, text) => {
    expect(nominalText(type, amount)).toBe(text);
  });

  it("spells categories and methods, or a dash", () => {
    expect(categoryText("infaq_tromol")).toBe("Infaq Tromol");
    expect(categoryText(null)).toBe("-");
    expect(methodText("transfer")).toBe("Transfer");
    expect(methodText("")).toBe("-");
  });
});

describe("answers", () => {
  it("reads the list from data or transactions.items, the meta from meta or transactions", () => {
    const meta = { current_page: 2, last_page: 3, total: 25 };
    expect(rowsOf({ data: [{ id: "a" }], meta }).map((r) => r.id)).toEqual(["a"]);
    expect(metaOf({ data: [], meta })).toEqual(meta);
    expect(rowsOf({ transactions: { items: [{ id: "b" }] } }).map((r) => r.id)).toEqual(["b"]);
    expect(rowsOf(undefined)).toEqual([]);
    expect(metaOf(undefined)).toEqual({ current_page: 1, last_page: 1, total: 0 });
  });

  it("reads the summary from summary or the answer itself, else zeros", () => {
    const s = {
      pemasukan_bulan_ini: 1,
      pengeluaran_bulan_ini: 2,
      saldo_akhir_bulan: -1,
      saldo_total_kas: 9,
    };
    expect(summaryOf(s)).toBe(s);
    expect(summaryOf({ summary: s })).toBe(s);
    expect(summaryOf(undefined).saldo_total_kas).toBe(0);
  });

  it("asks for a month without a leading zero and names it in Indonesian", () => {
    expect(summaryArgs(3, 2026)).toEqual({ month: "3", year: "2026" });
    expect(monthLabel(12, 2026)).toBe("Desember");
  });
});
