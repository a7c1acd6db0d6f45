import { useCallback, useEffect, useRef, useState } from "react";

/** Shows the typed text at once and commits only the last text of a burst, after the pause. */
export function useDebouncedSearch(outerValue: string, commit: (text: string) => void, delay = 500) {
  const [localSearch, setLocalSearch] = useState(outerValue);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const commitRef = useRef(commit);
  commitRef.current = commit;

  useEffect(() => {
    setLocalSearch(outerValue);
  }, [outerValue]);

  // A commit still pending when the page goes away would navigate the page that replaced it.
  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );

  const handleSearchChange = useCallback(
    (text: string) => {
      setLocalSearch(text);
      if (timer.current) clearTimeout(timer.current);
      timer.current = setTimeout(() => {
        timer.current = null;
        commitRef.current(text);
      }, delay);
    },
    [delay],
  );

  return { localSearch, setLocalSearch, handleSearchChange };
}
