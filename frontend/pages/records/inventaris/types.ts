// The inventory item as the list command answers it.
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

export interface PageMeta {
  current_page: number;
  last_page: number;
  total: number;
}

export interface InventarisResponse {
  items: InventoryItem[];
  meta: PageMeta;
}
