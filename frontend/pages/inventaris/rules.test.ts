import { describe, expect, it } from "vitest";
import { conditionFilterLabel, conditionLabel, formFromItem, inventarisPayload, nextQuantity, type Quantity } from "./rules";
import type { InventoryItem } from "./types";

describe("the quantity rule", () => {
  const cases: [string, Quantity, Quantity][] = [
    ["", 5, ""],
    ["7", "", 7],
    ["0", 3, 0],
    ["12.9", "", 12],
    ["3abc", "", 3],
    ["007", "", 7],
    ["-2", 4, 4],
    ["abc", 4, 4],
    ["-", "", ""],
    ["e5", 9, 9],
  ];
  it.each(cases)("typing %j over %j keeps %j", (text, previous, expected) => {
    expect(nextQuantity(text, previous)).toBe(expected);
  });
});

describe("texts and labels", () => {
  it("names known conditions and leaves others bare", () => {
    expect(conditionLabel("rusak_ringan")).toBe("Rusak Ringan");
    expect(conditionLabel("hilang")).toBeNull();
    expect(conditionFilterLabel("semua")).toBe("Semua Kondisi");
    expect(conditionFilterLabel("rusak_berat")).toBe("Rusak Berat");
    expect(conditionFilterLabel("")).toBe("Semua Kondisi");
  });
});

describe("the form and what it sends", () => {
  const item: InventoryItem = {
    id: "i1",
    item_code: null,
    item_name: "Kursi",
    category: "kendaraan",
    quantity: 4,
    condition: "baik",
    location: null,
    source: "hibah",
    source_details: "Bapak Harun",
    notes: null,
    created_at: "2024-01-01 00:00:00",
  };

  it("gives each new item a fresh form of the defaults", () => {
    const first = formFromItem(null);
    first.item_name = "Kipas";
    first.quantity = 3;
    expect(formFromItem(null)).toMatchObject({ item_name: "", quantity: "", category: "aset", condition: "baik", source: "beli" });
  });

  it("sends an edited item's eight keys in order, absent texts empty, unknown values unchanged", () => {
    const sent = inventarisPayload(formFromItem(item));
    expect(Object.keys(sent)).toEqual(["item_name", "category", "quantity", "condition", "source", "source_details", "location", "notes"]);
    expect(sent).toEqual({
      item_name: "Kursi",
      category: "kendaraan",
      quantity: 4,
      condition: "baik",
      source: "hibah",
      source_details: "Bapak Harun",
      location: "",
      notes: "",
    });
    expect(sent).not.toHaveProperty("id");
  });
});
