// What the inventory form and table decide, without React.
import type { InventoryItem } from "./types";

export interface Option {
  value: string;
  label: string;
}

export const CATEGORY_OPTIONS: Option[] = [
  { value: "aset", label: "Aset Tetap" },
  { value: "habis_pakai", label: "Habis Pakai" },
];

export const CONDITION_OPTIONS: Option[] = [
  { value: "baik", label: "Baik" },
  { value: "rusak_ringan", label: "Rusak Ringan" },
  { value: "rusak_berat", label: "Rusak Berat" },
];

export const SOURCE_OPTIONS: Option[] = [
  { value: "beli", label: "Beli / Kas" },
  { value: "wakaf", label: "Wakaf" },
  { value: "hibah", label: "Hibah / Sumbangan" },
];

/** The condition filter: every condition, or one. */
export const CONDITION_FILTERS: Option[] = [{ value: "semua", label: "Semua Kondisi" }, ...CONDITION_OPTIONS];

export function conditionFilterLabel(value: string): string {
  return CONDITION_FILTERS.find((o) => o.value === value)?.label ?? "Semua Kondisi";
}

/** The label of a known condition, or null for a value outside the list (shown as a bare badge). */
export function conditionLabel(value: string): string | null {
  return CONDITION_OPTIONS.find((o) => o.value === value)?.label ?? null;
}

export type Quantity = number | "";

/**
 * The quantity field: empty stays empty; otherwise the leading digits as a whole number (a fraction
 * cut off). A negative number or a text without leading digits is not taken: the field keeps `previous`.
 */
export function nextQuantity(text: string, previous: Quantity): Quantity {
  if (text === "") return "";
  const n = Number.parseInt(text, 10);
  if (Number.isNaN(n) || n < 0) return previous;
  return n;
}

export interface InventarisForm {
  item_name: string;
  category: string;
  quantity: Quantity;
  condition: string;
  source: string;
  source_details: string;
  location: string;
  notes: string;
}

export const EMPTY_FORM: InventarisForm = {
  item_name: "",
  category: "aset",
  quantity: "",
  condition: "baik",
  source: "beli",
  source_details: "",
  location: "",
  notes: "",
};

/** The form for an item, or for a new one. Optional texts that are absent show as empty. */
export function formFromItem(item: InventoryItem | null): InventarisForm {
  if (!item) return { ...EMPTY_FORM };
  return {
    item_name: item.item_name,
    category: item.category,
    quantity: item.quantity,
    condition: item.condition,
    source: item.source,
    source_details: item.source_details ?? "",
    location: item.location ?? "",
    notes: item.notes ?? "",
  };
}

/** What is sent: the eight keys in the form's order, empty texts as empty texts (never null). */
export function inventarisPayload(form: InventarisForm): InventarisForm {
  return {
    item_name: form.item_name,
    category: form.category,
    quantity: form.quantity,
    condition: form.condition,
    source: form.source,
    source_details: form.source_details,
    location: form.location,
    notes: form.notes,
  };
}
