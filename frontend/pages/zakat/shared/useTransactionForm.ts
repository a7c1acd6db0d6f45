import { useCallback, useRef } from "react";
import { useDrawerForm, type FieldErrors } from "../../../ui";
import { localToday } from "./rules";

export interface TransactionFormOptions<F> {
  isOpen: boolean;
  save: (form: F) => Promise<unknown>;
  onSaved: () => void;
  /** Field errors that stop a save, or {} to refuse it silently; null lets it go. */
  check?: (form: F) => FieldErrors | null;
}

/**
 * The values of a receipt or distribution form. They outlive a closed drawer, so a half-filled
 * form is still there on the next opening, but a successful save starts the next one afresh: the
 * same money is not offered for recording twice. The default date is the user's own today, taken
 * at each opening for as long as nobody has picked a date.
 */
export function useTransactionForm<F extends { effective_date: string }>(
  initial: F,
  { isOpen, save, onSaved, check }: TransactionFormOptions<F>,
  today: () => string = localToday,
) {
  const datePicked = useRef(false);
  const drawer = useDrawerForm<F>({
    isOpen,
    initial: () => ({ ...initial, effective_date: today() }),
    onOpen: (f) => (datePicked.current ? f : { ...f, effective_date: today() }),
    check,
    save,
    resetAfterSave: true,
    onSaved: () => {
      datePicked.current = false;
      onSaved();
    },
  });
  const { set: setField } = drawer;
  const set = useCallback(
    <K extends keyof F>(key: K, value: F[K]) => {
      if (key === "effective_date") datePicked.current = true;
      setField(key, value);
    },
    [setField],
  );
  return { ...drawer, set };
}
