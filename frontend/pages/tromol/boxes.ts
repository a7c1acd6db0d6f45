// The charity boxes as the server lists them, and what the list page decides about them: which
// pass the search and in which order they stand.

export interface TromolBox {
  id: string;
  name: string;
  qr_code: string;
  location?: string | null;
  /** "active" marks an active box; any other value counts as inactive. */
  status: string;
  created_at: string;
}

/** The box the input page shows when it is opened without one: it refuses to send. */
export const defaultTromolBox: TromolBox = {
  id: "",
  name: "Kotak Tromol",
  qr_code: "",
  location: null,
  status: "active",
  created_at: "",
};

export type NameOrder = "a-z" | "z-a";
export type DateOrder = "terbaru" | "terlama";

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/**
 * The boxes of a GET "/tromol" reply body: data.tromolBoxes when it is a list, else none. A box
 * whose texts are missing or of another kind reads them as "", so searching and sorting never
 * meet anything but text; entries that are not objects are left out.
 */
export function readTromolBoxes(body: unknown): TromolBox[] {
  const data = isObject(body) ? body.data : undefined;
  const list = isObject(data) ? data.tromolBoxes : undefined;
  if (!Array.isArray(list)) return [];
  return list.filter(isObject).map((box) => ({
    id: typeof box.id === "number" ? String(box.id) : text(box.id),
    name: text(box.name),
    qr_code: text(box.qr_code),
    location: typeof box.location === "string" ? box.location : null,
    status: text(box.status),
    created_at: text(box.created_at),
  }));
}

export function isActiveBox(box: TromolBox): boolean {
  return box.status === "active";
}

/** A lower-cased part of the name, the code or the location finds the box. */
export function boxMatches(box: TromolBox, search: string): boolean {
  if (search === "") return true;
  const term = search.toLowerCase();
  return [box.name, box.qr_code, box.location ?? ""].some((field) => field.toLowerCase().includes(term));
}

const nameCollator = new Intl.Collator(undefined);

/**
 * Name order first, locale-aware; boxes of one name stand by their creation time. An unreadable
 * time sorts as the oldest.
 */
export function sortBoxes(
  boxes: readonly TromolBox[],
  nameOrder: NameOrder,
  dateOrder: DateOrder,
  timeOf: (text: string) => number,
): TromolBox[] {
  const nameSign = nameOrder === "z-a" ? -1 : 1;
  const dateSign = dateOrder === "terlama" ? 1 : -1;
  const when = (box: TromolBox) => {
    const t = timeOf(box.created_at);
    return Number.isNaN(t) ? -Infinity : t;
  };
  return [...boxes].sort((a, b) => {
    const byName = nameCollator.compare(a.name, b.name) * nameSign;
    if (byName !== 0) return byName;
    const ta = when(a);
    const tb = when(b);
    return ta === tb ? 0 : ta < tb ? -dateSign : dateSign;
  });
}

/** The input path of a box, its id one path segment whatever it holds. */
export function tromolInputPath(id: string): string {
  return `/tromol/${encodeURIComponent(id)}/input`;
}
