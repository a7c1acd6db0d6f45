import { useCallback } from "react";
import { useSearchParams } from "react-router";

/**
 * The address filters of the recipient and distribution pages. Unlike the kit's filters, a write
 * sets exactly the keys it is given, an empty value included, and never deletes or resets one.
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
  return { searchParams, write, get };
}
