import { useCallback, useState } from "react";
import { useSearchParams } from "react-router";
import { useDebouncedSearch } from "../../../ui";

/**
 * The address filters of the recipient and distribution pages. Unlike the kit's filters, a write
 * sets exactly the keys it is given, an empty value included, and never deletes or resets one. The
 * search box is seeded from the address once; later address changes do not overwrite what is being
 * typed, and a committed search goes back to page 1.
 */
export function useDirectoryParams() {
  const [searchParams, setSearchParams] = useSearchParams();
  const write = useCallback(
    (changes: Record<string, string | number>) => {
      setSearchParams(
        (current) => {
          const next = new URLSearchParams(current);
          for (const [key, value] of Object.entries(changes)) next.set(key, String(value));
          return next;
        },
        { replace: true },
      );
    },
    [setSearchParams],
  );
  const get = (key: string, fallback: string) => searchParams.get(key) ?? fallback;
  /** The address's page number, which the pager steps from; 1 when it is unreadable. */
  const from = Number.parseInt(get("page", "1"), 10);
  const urlPage = Number.isFinite(from) ? from : 1;
  const [seed] = useState(() => get("search", ""));
  const { localSearch, handleSearchChange } = useDebouncedSearch(seed, (text) => write({ search: text, page: 1 }));
  return { searchParams, write, get, urlPage, localSearch, handleSearchChange };
}
