import { useCallback, useEffect, useRef, useState, type FormEvent } from "react";
import { refusalText, serverRefusal } from "../serverReply";

export type FieldErrors = Record<string, string>;

export interface DrawerFormOptions<F> {
  isOpen: boolean;
  /** The values of a new form. */
  initial: () => F;
  /**
   * The values at each opening, and whenever `source` changes while open (an edited record). Without
   * it the values outlive a closed drawer; `reset` starts afresh.
   */
  fill?: () => F;
  source?: unknown;
  /** Turns the values kept from the last opening into this opening's (a default date taken anew). */
  onOpen?: (form: F) => F;
  /** Field errors that stop a save before anything is sent, or null. */
  check?: (form: F) => FieldErrors | null;
  /** Sends the values; a rejection keeps the drawer open. */
  save: (form: F) => Promise<unknown>;
  /** Runs after a successful save, usually the drawer's close. */
  onSaved?: () => void;
  /** Starts the next opening afresh after a successful save (for drawers whose values outlive a close). */
  resetAfterSave?: boolean;
  /**
   * The errors a failed save shows; by default, under the key `form`, the server's refusal in words,
   * else "Gagal menyimpan data.". A field the server names that the form holds is marked besides.
   */
  failure?: (reason: unknown) => FieldErrors;
  /**
   * Leaves the errors shown through a save: only the form's own handlers and the next opening
   * clear them, and a failure adds its errors to them. By default a save clears every error and a
   * failure shows its own alone.
   */
  keepErrorsOnSave?: boolean;
}

const defaultFailure = (reason: unknown): FieldErrors => ({ form: refusalText(reason) ?? "Gagal menyimpan data." });

/** The server's messages for the fields this form holds (a name it does not hold has no place to show). */
function namedFields(reason: unknown, form: object): FieldErrors {
  const named: FieldErrors = {};
  for (const [field, message] of Object.entries(serverRefusal(reason).errors)) if (field in form) named[field] = message;
  return named;
}

/**
 * The state of a drawer's form: the values, the field errors and the saving flag, reset at each
 * opening, and one submit handler that checks, saves once at a time and reports a failure.
 */
export function useDrawerForm<F extends object>(options: DrawerFormOptions<F>) {
  const { isOpen, source } = options;
  const latest = useRef(options);
  latest.current = options;

  const [form, setForm] = useState<F>(() => options.initial());
  const [errors, setErrors] = useState<FieldErrors>({});
  const [saving, setSaving] = useState(false);
  const busy = useRef(false);
  const formRef = useRef(form);
  formRef.current = form;

  useEffect(() => {
    if (!isOpen) return;
    const { fill, onOpen } = latest.current;
    setErrors({});
    setSaving(false);
    if (fill) setForm(fill());
    else if (onOpen) setForm((f) => onOpen(f));
  }, [isOpen, source]);

  const set = useCallback(<K extends keyof F>(key: K, value: F[K]) => setForm((f) => ({ ...f, [key]: value })), []);
  const reset = useCallback(() => setForm(latest.current.initial()), []);

  const submit = useCallback(async (e?: FormEvent<HTMLFormElement>) => {
    e?.preventDefault();
    if (busy.current) return;
    const { check, save, onSaved, resetAfterSave, failure = defaultFailure, initial, keepErrorsOnSave } = latest.current;
    const refused = check?.(formRef.current) ?? null;
    if (refused) {
      setErrors((prev) => ({ ...prev, ...refused }));
      return;
    }
    busy.current = true;
    setSaving(true);
    if (!keepErrorsOnSave) setErrors({});
    try {
      await save(formRef.current);
      if (resetAfterSave) setForm(initial());
      onSaved?.();
    } catch (reason) {
      const failed = { ...failure(reason), ...namedFields(reason, formRef.current) };
      setErrors((prev) => (keepErrorsOnSave ? { ...prev, ...failed } : failed));
    } finally {
      busy.current = false;
      setSaving(false);
    }
  }, []);
  const onSubmit = useCallback((e: FormEvent<HTMLFormElement>) => void submit(e), [submit]);
  /** What the `Drawer` takes from the form: whether it is open, whether it saves, its submit. */
  const drawer = { isOpen, saving, onSubmit };
  return { form, set, setForm, reset, errors, setErrors, saving, submit, drawer };
}
