import { useDrawerForm, type DrawerFormOptions } from "./useDrawerForm";

/** A declared write as the form needs it: one that sends a payload. */
interface SendsPayload<P> {
  mutateAsync: (payload: P) => Promise<unknown>;
}

export interface RecordFormOptions<F, R, P> extends Pick<DrawerFormOptions<F>, "check" | "failure"> {
  isOpen: boolean;
  onClose: () => void;
  /** The edited record; null (or absent) for a new one. */
  record: R | null | undefined;
  /** The form of a record, and with null the form of a new one. */
  formOf: (record: R | null) => F;
  /** What a save sends for the form. */
  payload: (form: F) => P;
  /** `store` saves a new record, `update` the edited one (its hook was made with the record's id). */
  writes: { store: SendsPayload<P>; update: SendsPayload<P> };
}

/**
 * The form of a drawer that creates or edits one record: filled from the record at each opening
 * (and afresh for a new one), saved through `store` or `update`, closed after a successful save.
 * `drawer` holds what the `Drawer` takes from it, its `onClose` included.
 */
export function useRecordForm<F extends object, R, P>({
  isOpen,
  onClose,
  record,
  formOf,
  payload,
  writes,
  check,
  failure,
}: RecordFormOptions<F, R, P>) {
  const form = useDrawerForm<F>({
    isOpen,
    initial: () => formOf(null),
    fill: () => formOf(record ?? null),
    source: record,
    check,
    failure,
    save: (f) => (record ? writes.update : writes.store).mutateAsync(payload(f)),
    onSaved: onClose,
  });
  return { ...form, drawer: { ...form.drawer, onClose } };
}
