import { forwardRef, useEffect, useState, type ChangeEvent, type InputHTMLAttributes } from "react";
import clsx from "clsx";

const MAX_DIGITS = 9;
const grouping = new Intl.NumberFormat("id-ID");

export interface RupiahInputProps extends Omit<InputHTMLAttributes<HTMLInputElement>, "value" | "onChange"> {
  value?: number;
  onValueChange?: (value: number) => void;
  error?: string;
  isError?: boolean;
}

/** Whole rupiah, grouped as typed; more than nine digits are refused. */
export const RupiahInput = forwardRef<HTMLInputElement, RupiahInputProps>(function RupiahInput(
  { value = 0, onValueChange, error, isError = false, className, disabled = false, ...rest },
  ref,
) {
  const [shown, setShown] = useState("");

  useEffect(() => {
    setShown(value === 0 ? "" : grouping.format(value));
  }, [value]);

  function handleChange(e: ChangeEvent<HTMLInputElement>) {
    const digits = e.target.value.replace(/[^0-9]/g, "");
    if (digits.length > MAX_DIGITS) return;
    const amount = digits === "" ? 0 : Number(digits);
    onValueChange?.(amount);
    setShown(digits === "" ? "" : grouping.format(amount));
  }

  const errorLook = (isError || Boolean(error)) && !disabled;
  return (
    <div className={clsx("w-full", className)}>
      <div className="relative">
        <span
          className={clsx(
            "pointer-events-none absolute inset-y-0 left-4 flex items-center text-sm font-semibold",
            disabled ? "text-slate-400" : errorLook ? "text-red-500" : "text-slate-500",
          )}
        >
          Rp
        </span>
        <input
          type="text"
          inputMode="numeric"
          placeholder="0"
          {...rest}
          ref={ref}
          disabled={disabled}
          value={shown}
          onChange={handleChange}
          className={clsx(
            "w-full rounded-2xl border py-2.5 pl-9 pr-4 text-lg font-semibold outline-none transition",
            disabled
              ? "cursor-not-allowed border-slate-200 bg-slate-50 text-slate-500 dark:border-slate-700 dark:bg-slate-800"
              : errorLook
                ? "border-red-500 bg-white text-red-600 ring-1 ring-red-500 dark:bg-slate-900"
                : "border-slate-200 bg-white text-slate-900 focus:border-emerald-500 focus:ring-2 focus:ring-emerald-500/50 dark:border-slate-700 dark:bg-slate-900 dark:text-slate-100",
          )}
        />
      </div>
      {error ? <p className="mt-1 text-sm text-red-600">{error}</p> : null}
    </div>
  );
});
RupiahInput.displayName = "RupiahInput";
