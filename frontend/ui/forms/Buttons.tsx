import type { ButtonHTMLAttributes } from "react";
import clsx from "clsx";

type ButtonProps = ButtonHTMLAttributes<HTMLButtonElement>;

const base =
  "inline-flex items-center justify-center gap-2 rounded-2xl px-5 py-2.5 text-sm font-bold transition active:scale-[0.98] disabled:cursor-not-allowed disabled:opacity-50 disabled:active:scale-100 focus:outline-none";

/** Sets no type, so inside a form it submits that form. */
export function PrimaryButton({ className, ...rest }: ButtonProps) {
  return (
    <button
      {...rest}
      className={clsx(base, "bg-emerald-600 text-white hover:bg-emerald-700 focus:ring-2 focus:ring-emerald-500/40", className)}
    />
  );
}

export function SecondaryButton({ className, type = "button", ...rest }: ButtonProps) {
  return (
    <button
      {...rest}
      type={type}
      className={clsx(
        base,
        "border border-slate-200 bg-white text-slate-700 hover:border-slate-300 hover:bg-slate-50 focus:ring-2 focus:ring-emerald-500/40 dark:border-slate-700 dark:bg-slate-900 dark:text-slate-200 dark:hover:bg-slate-800",
        className,
      )}
    />
  );
}

export interface FormActionsProps {
  onCancel?: () => void;
  cancelText?: string;
  submitText?: string;
  loadingText?: string;
  processing?: boolean;
  submitDisabled?: boolean;
  /** The id of a text that says why the submit button is greyed out. */
  submitNote?: string;
  layout?: "flex-end" | "full-width";
  formId?: string;
  className?: string;
}

export function FormActions({
  onCancel,
  cancelText = "Batal",
  submitText = "Simpan",
  loadingText = "Menyimpan...",
  processing = false,
  submitDisabled = false,
  submitNote,
  layout = "flex-end",
  formId,
  className,
}: FormActionsProps) {
  const full = layout === "full-width";
  return (
    <div
      className={clsx(
        full ? "mt-6 grid grid-cols-2 gap-3" : "mt-4 flex justify-end gap-3 border-t border-slate-100 pt-4 dark:border-slate-800",
        className,
      )}
    >
      <SecondaryButton onClick={onCancel} disabled={processing} className={clsx(full && "w-full")}>
        {cancelText}
      </SecondaryButton>
      <PrimaryButton form={formId} disabled={processing || submitDisabled} aria-describedby={submitNote} className={clsx(full && "w-full")}>
        {processing ? loadingText : submitText}
      </PrimaryButton>
    </div>
  );
}

/** The red counterpart of PrimaryButton; it sets no type either, so it can submit a form. */
export function DangerButton({ className, ...rest }: ButtonProps) {
  return (
    <button {...rest} className={clsx(base, "bg-red-600 text-white hover:bg-red-700 focus:ring-2 focus:ring-red-500/40", className)} />
  );
}
