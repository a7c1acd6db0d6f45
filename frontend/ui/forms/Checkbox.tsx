import type { InputHTMLAttributes } from "react";
import clsx from "clsx";

export function Checkbox({ className, ...rest }: Omit<InputHTMLAttributes<HTMLInputElement>, "type">) {
  return (
    <input
      {...rest}
      type="checkbox"
      className={clsx(
        "rounded border-slate-300 text-emerald-600 accent-emerald-600 focus:ring-2 focus:ring-emerald-500/30 dark:border-slate-600",
        className,
      )}
    />
  );
}
