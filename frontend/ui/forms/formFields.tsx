// A form's fields drawn from its values, its errors and its setter: each helper draws the kit's
// Field (the label, the control, the field's error under it) for one key of the form, so that a
// drawer names each field once, not its value, its setter and its error one by one.
import type { InputHTMLAttributes, TextareaHTMLAttributes } from "react";
import clsx from "clsx";
import { Field, TextArea, inputClassName } from "./Field";
import { Select, type SelectProps } from "./Select";
import { TextInput, type TextInputProps } from "./TextInput";

/** What a form hook (useDrawerForm, useRecordForm) hands out. */
export interface FormState<F> {
  form: F;
  errors: Readonly<Record<string, string | undefined>>;
  set: <K extends keyof F>(key: K, value: F[K]) => void;
}

/** The keys of the form whose value is text. */
export type TextKey<F> = { [K in keyof F]: F[K] extends string ? K : never }[keyof F] & string;
/** The keys of the form a field can show: a text or a number (or "" for a number not given yet). */
export type FieldKey<F> = { [K in keyof F]: F[K] extends string | number ? K : never }[keyof F] & string;

/**
 * Turns what was typed into the value kept (digits only, a length, a number); a text field keeps
 * what was typed without one, any other field needs one.
 */
type Editor<V> = string extends V ? { edit?: (typed: string) => V } : { edit: (typed: string) => V };

interface Placed {
  label: string;
  /** The Field's own class (its place in a grid); `className` goes to the control. */
  fieldClassName?: string;
}

type Typed<A, V> = Placed & Editor<V> & { id: string } & Omit<A, "id" | "value" | "onChange">;

export function formFields<F>({ form, errors, set }: FormState<F>) {
  const value = (key: FieldKey<F>) => form[key] as string | number;
  const change =
    <K extends FieldKey<F>>(key: K, edit?: (typed: string) => F[K]) =>
    (typed: string) =>
      set(key, edit ? edit(typed) : (typed as F[K]));
  return {
    /** A single-line text field (the kit's TextInput). */
    text: <K extends FieldKey<F>>(key: K, { label, fieldClassName, edit, ...input }: Typed<TextInputProps, F[K]>) => (
      <Field label={label} htmlFor={input.id} className={fieldClassName} error={errors[key]}>
        <TextInput {...input} value={value(key)} onChange={(e) => change(key, edit)(e.target.value)} />
      </Field>
    ),
    /** A field of the browser's own kind (date, time, number) in the kit's look. */
    input: <K extends FieldKey<F>>(
      key: K,
      { label, fieldClassName, edit, className, ...input }: Typed<InputHTMLAttributes<HTMLInputElement>, F[K]>,
    ) => (
      <Field label={label} htmlFor={input.id} className={fieldClassName} error={errors[key]}>
        <input
          {...input}
          className={clsx(inputClassName, className)}
          value={value(key)}
          onChange={(e) => change(key, edit)(e.target.value)}
        />
      </Field>
    ),
    /** A text of several lines. */
    area: <K extends FieldKey<F>>(
      key: K,
      { label, fieldClassName, edit, ...area }: Typed<TextareaHTMLAttributes<HTMLTextAreaElement>, F[K]>,
    ) => (
      <Field label={label} htmlFor={area.id} className={fieldClassName} error={errors[key]}>
        <TextArea {...area} value={value(key)} onChange={(e) => change(key, edit)(e.target.value)} />
      </Field>
    ),
    /** A drop-down of the kit; the chosen option's value is kept as text. */
    select: (key: TextKey<F>, { label, fieldClassName, ...select }: Placed & Pick<SelectProps, "options" | "placeholder" | "disabled">) => (
      <Field label={label} className={fieldClassName} error={errors[key]}>
        <Select {...select} value={form[key] as string} onChange={(v) => set(key, String(v) as F[TextKey<F>])} />
      </Field>
    ),
  };
}
