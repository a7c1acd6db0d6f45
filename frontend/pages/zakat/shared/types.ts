// The records the zakat commands answer, as the host writes them.
import type { PageMeta } from "../../../ui";

export interface PagedList<T> {
  data: T[];
  meta: PageMeta;
}

export interface Muzakki {
  id: string;
  name: string;
  jenis_kelamin: string;
  jumlah_tanggungan: number;
  phone: string | null;
  alamat: string | null;
  rt: string | null;
  rw: string | null;
  /** The server's flag, a boolean or a number; anything truthy but 0 counts as active. */
  is_active: unknown;
  created_at: string | null;
}

export interface Mustahiq {
  id: string;
  name: string;
  ashnaf: string;
  address: string | null;
  description: string | null;
  created_at: string | null;
}

export interface SimpleMuzakki {
  id: string;
  name: string;
}

export interface SimpleMustahiq {
  id: string;
  name: string;
  ashnaf: string | null;
}

interface ZakatEntry {
  id: string;
  transaction_no: string | null;
  effective_date: string | null;
  category: string | null;
  amount: number | null;
  notes: string | null;
  status: string | null;
  created_at: string | null;
}

export interface ZakatReceipt extends ZakatEntry {
  donatur_name: string | null;
}

export interface ZakatDistribution extends ZakatEntry {
  mustahiq_name: string | null;
}

export interface ZakatReceiptList extends PagedList<ZakatReceipt> {
  muzakkis: SimpleMuzakki[];
}

export interface ZakatDistributionList extends PagedList<ZakatDistribution> {
  mustahiqs: SimpleMustahiq[];
}
