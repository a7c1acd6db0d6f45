import { forwardRef, useEffect, useImperativeHandle, useRef, type InputHTMLAttributes } from "react";
import clsx from "clsx";

export interface TextInputHandle {
  focus(): void;
}

export interface TextInputProps extends Omit<InputHTMLAttributes<HTMLInputElement>, "value"> {
  isFocused?: boolean;
  value?: string | number | null;
}

/** A controlled single-line field; a ref receives only `focus()`. */
export const TextInput = forwardRef<TextInputHandle, TextInputProps>(function TextInput(
  { type = "text", isFocused = false, value, className, ...rest },
  ref,
) {
  const input = useRef<HTMLInputElement>(null);
  useImperativeHandle(ref, () => ({ focus: () => input.current?.focus() }), []);
  useEffect(() => {
    if (isFocused) input.current?.focus();
  }, [isFocused]);
  return (
    <input
      {...rest}
      type={type}
      ref={input}
      value={value ?? ""}
      className={clsx(
        "w-full rounded-2xl border border-slate-200 bg-white px-4 py-2.5 text-sm text-slate-900 placeholder:text-slate-400 outline-none transition focus:border-emerald-500 focus:ring-2 focus:ring-emerald-500/20 dark:border-slate-700 dark:bg-slate-900 dark:text-slate-100 dark:placeholder:text-slate-500",
        className,
      )}
    />
  );
});
