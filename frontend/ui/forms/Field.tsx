import type { ReactNode, TextareaHTMLAttributes } from "react";
import clsx from "clsx";
import { InputError } from "./InputError";
import { InputLabel } from "./InputLabel";

/**
 * A labelled form field: the label (bound to the control by `htmlFor`) above the control, and under
 * it the field's error when it has one.
 */
export function Field({
  label,
  htmlFor,
  children,
  className,
  error,
}: {
  label: string;
  htmlFor?: string;
  children: ReactNode;
  className?: string;
  error?: string;
}) {
  return (
    <div className={clsx("flex flex-col gap-1.5", className)}>
      <InputLabel htmlFor={htmlFor} value={label} />
      {children}
      <InputError message={error} />
    </div>
  );
}

/** The look of a plain input (number, date, time) beside the kit's own controls. */
export const inputClassName =
  "w-full rounded-2xl border border-slate-200 bg-white px-4 py-2.5 text-sm text-slate-900 outline-none transition placeholder:text-slate-400 focus:border-emerald-500 focus:ring-2 focus:ring-emerald-500/20 dark:border-slate-700 dark:bg-slate-900 dark:text-slate-100";

/** A text of several lines; with `maxLength` it stops there and counts what is typed toward it. */
export function TextArea({ className, ...rest }: TextareaHTMLAttributes<HTMLTextAreaElement>) {
  const area = <textarea {...rest} className={clsx(inputClassName, className)} />;
  if (rest.maxLength === undefined) return area;
  const length = typeof rest.value === "string" ? rest.value.length : 0;
  return (
    <div>
      {area}
      <p data-testid="length-count" className="mt-1 text-right text-xs text-slate-400 tabular-nums">
        {length}/{rest.maxLength}
      </p>
    </div>
  );
}
