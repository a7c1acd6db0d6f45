import { useCallback, useState } from "react";
import { useSearchParams } from "react-router";
import { useDebouncedSearch } from "./useDebouncedSearch";

export type FilterValue = string | number | boolean | null | undefined;

/** Values that mean "no filter": the key leaves the query. */
function clears(value: FilterValue): boolean {
  return value === null || value === undefined || value === "" || value === "semua";
}

/** The new query for a set of changes; any change other than the page starts again at page 1. */
export function nextQuery(current: URLSearchParams, changes: Record<string, FilterValue>): URLSearchParams {
  const next = new URLSearchParams(current);
  const keys = Object.keys(changes);
  for (const key of keys) {
    const value = changes[key];
    if (clears(value)) next.delete(key);
    else next.set(key, String(value));
  }
  if (keys.some((k) => k !== "page")) next.set("page", "1");
  return next;
}

/** The new query with exactly the given keys set, an empty value too; no key is deleted or reset. */
export function exactQuery(current: URLSearchParams, changes: Record<string, FilterValue>): URLSearchParams {
  const next = new URLSearchParams(current);
  for (const [key, value] of Object.entries(changes)) next.set(key, String(value ?? ""));
  return next;
}

type QueryWrite = (current: URLSearchParams, changes: Record<string, FilterValue>) => URLSearchParams;

function useQueryFilters(write: QueryWrite) {
  const [searchParams, setSearchParams] = useSearchParams();

  const getParam = useCallback(
    (key: string, fallback = "") => {
      const value = searchParams.get(key);
      return value === null ? fallback : value;
    },
    [searchParams],
  );

  const applyFilters = useCallback(
    (changes: Record<string, FilterValue>) => {
      // Filter changes replace the history entry, so going back leaves the page in one step.
      setSearchParams((current) => write(current, changes), { replace: true });
    },
    [setSearchParams, write],
  );

  const page = getParam("page", "1");
  const from = Number.parseInt(page, 10);
  return {
    searchParams,
    getParam,
    search: getParam("search"),
    sort: getParam("sort"),
    order: getParam("order"),
    page,
    /** The address's page as a number, 1 when it is unreadable. */
    pageNumber: Number.isFinite(from) ? from : 1,
    applyFilters,
  };
}

/** A list page's filters, kept in the address's query part. */
export function useUrlFilters() {
  return useQueryFilters(nextQuery);
}

export interface ListFilterOptions {
  /**
   * Each change sets exactly the keys it is given (`exactQuery`): an emptied search stays as an
   * empty key and the page is set only where a change names it. The search box is then seeded from
   * the address once, does not follow later address changes, and commits with page 1.
   */
  exact?: boolean;
}

/**
 * A list page's filters with its search box: the box shows what is typed at once and writes the
 * search into the address after the pause (back to page 1).
 */
export function useListFilters({ exact = false }: ListFilterOptions = {}) {
  const filters = useQueryFilters(exact ? exactQuery : nextQuery);
  const { applyFilters } = filters;
  const [seed] = useState(filters.search);
  const { localSearch, handleSearchChange } = useDebouncedSearch(exact ? seed : filters.search, (text) =>
    applyFilters(exact ? { search: text, page: 1 } : { search: text }),
  );
  return { ...filters, localSearch, handleSearchChange };
}
