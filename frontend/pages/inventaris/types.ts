// The inventory item as the list command answers it.
import type { PageMeta } from "../../ui";

export interface InventoryItem {
  id: string;
  item_code: string | null;
  item_name: string;
  category: string;
  quantity: number;
  condition: string;
  location: string | null;
  source: string;
  source_details: string | null;
  notes: string | null;
  created_at: string;
}

export interface InventarisResponse {
  items: InventoryItem[];
  meta: PageMeta;
}
