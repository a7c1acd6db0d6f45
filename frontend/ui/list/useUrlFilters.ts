import { useCallback } from "react";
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

/** A list page's filters, kept in the address's query part. */
export function useUrlFilters() {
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
      setSearchParams((current) => nextQuery(current, changes), { replace: true });
    },
    [setSearchParams],
  );

  return {
    searchParams,
    getParam,
    search: getParam("search"),
    sort: getParam("sort"),
    order: getParam("order"),
    page: getParam("page", "1"),
    applyFilters,
  };
}

/**
 * A list page's filters with its search box: the box shows what is typed at once and writes the
 * search into the address after the pause (back to page 1).
 */
export function useListFilters() {
  const filters = useUrlFilters();
  const { applyFilters } = filters;
  const { localSearch, handleSearchChange } = useDebouncedSearch(filters.search, (text) => applyFilters({ search: text }));
  return { ...filters, localSearch, handleSearchChange };
}
