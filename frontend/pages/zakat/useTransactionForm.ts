import { useCallback, useEffect, useRef, useState } from "react";
import { localToday } from "./rules";

/**
 * The values of a receipt or distribution form. They outlive a closed drawer, so a half-filled
 * form is still there on the next opening, but a successful save starts the next one afresh: the
 * same money is not offered for recording twice. The default date is the user's own today, taken
 * at each opening for as long as nobody has picked a date.
 */
export function useTransactionForm<F extends { effective_date: string }>(initial: F, isOpen: boolean, today: () => string = localToday) {
  const [form, setForm] = useState<F>(() => ({ ...initial, effective_date: today() }));
  const datePicked = useRef(false);

  useEffect(() => {
    if (isOpen && !datePicked.current) setForm((f) => ({ ...f, effective_date: today() }));
    // Only an opening refreshes the default date.
  }, [isOpen]);

  const set = useCallback(<K extends keyof F>(key: K, value: F[K]) => {
    if (key === "effective_date") datePicked.current = true;
    setForm((f) => ({ ...f, [key]: value }));
  }, []);

  const reset = useCallback(() => {
    datePicked.current = false;
    setForm({ ...initial, effective_date: today() });
  }, [initial, today]);

  return { form, set, reset };
}
