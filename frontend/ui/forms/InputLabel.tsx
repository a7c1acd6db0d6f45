import type { LabelHTMLAttributes } from "react";
import clsx from "clsx";

export interface InputLabelProps extends LabelHTMLAttributes<HTMLLabelElement> {
  value?: string;
}

export function InputLabel({ value, className, children, ...rest }: InputLabelProps) {
  return (
    <label {...rest} className={clsx("block text-sm font-medium text-slate-700 dark:text-slate-300", className)}>
      {value ? value : children}
    </label>
  );
}
