import type { HTMLAttributes } from "react";
import clsx from "clsx";

export interface InputErrorProps extends HTMLAttributes<HTMLParagraphElement> {
  message?: string | null;
}

export function InputError({ message, className, ...rest }: InputErrorProps) {
  if (!message) return null;
  return (
    <p {...rest} className={clsx("text-xs font-bold text-red-600 dark:text-red-400", className)}>
      {message}
    </p>
  );
}
