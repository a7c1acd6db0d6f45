import { useEffect, useRef, useState, type ReactNode } from "react";
import { AnimatePresence, motion } from "motion/react";
import { ChevronDown } from "lucide-react";
import clsx from "clsx";

export interface SelectOption {
  value: string | number;
  label: string;
}

export interface SelectProps {
  options: SelectOption[];
  value: string | number | null | undefined;
  onChange: (value: string | number) => void;
  placeholder?: string;
  icon?: ReactNode;
  className?: string;
  disabled?: boolean;
  error?: unknown;
}

/** A drop-down drawn by the front end; options match the value by their text form. */
export function Select({
  options,
  value,
  onChange,
  placeholder = "Pilih opsi...",
  icon,
  className,
  disabled = false,
  error,
}: SelectProps) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const chosen = options.find((o) => String(o.value) === String(value ?? ""));

  useEffect(() => {
    const onMouseDown = (e: MouseEvent) => {
      if (root.current && !root.current.contains(e.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", onMouseDown);
    return () => document.removeEventListener("mousedown", onMouseDown);
  }, []);

  return (
    <div ref={root} className="relative w-full">
      <button
        type="button"
        aria-haspopup="listbox"
        aria-expanded={open}
        disabled={disabled}
        onClick={() => {
          if (!disabled) setOpen((o) => !o);
        }}
        className={clsx(
          "flex w-full items-center gap-2 rounded-2xl border bg-white px-4 py-2.5 text-left text-sm transition dark:bg-slate-900",
          error
            ? "border-red-500 text-red-600 ring-1 ring-red-500/50"
            : "border-slate-200 text-slate-900 dark:border-slate-700 dark:text-slate-100",
          disabled && "cursor-not-allowed opacity-60",
          className,
        )}
      >
        {icon}
        <span className={clsx("min-w-0 flex-1 truncate", !chosen && "text-slate-400")}>{chosen ? chosen.label : placeholder}</span>
        <ChevronDown className={clsx("h-4 w-4 shrink-0 transition-transform", open && "rotate-180")} />
      </button>
      <AnimatePresence>
        {open && (
          <motion.div
            role="listbox"
            initial={{ opacity: 0, y: 10 }}
            animate={{ opacity: 1, y: 0 }}
            exit={{ opacity: 0, y: 10 }}
            transition={{ duration: 0.15 }}
            className="scrollbar-none absolute left-0 top-full z-[90] mt-2 max-h-[250px] w-full min-w-[200px] overflow-y-auto rounded-2xl border border-slate-200 bg-white p-1 shadow-xl dark:border-slate-700 dark:bg-slate-900"
          >
            {options.map((o) => {
              const selected = chosen === o;
              return (
                <button
                  key={String(o.value)}
                  type="button"
                  role="option"
                  aria-selected={selected}
                  onClick={() => {
                    onChange(o.value);
                    setOpen(false);
                  }}
                  className={clsx(
                    "block w-full rounded-xl px-3 py-2 text-left text-sm",
                    selected
                      ? "bg-emerald-50 font-semibold text-emerald-700 dark:bg-emerald-500/10 dark:text-emerald-400"
                      : "text-slate-700 hover:bg-slate-50 dark:text-slate-200 dark:hover:bg-slate-800",
                  )}
                >
                  {o.label}
                </button>
              );
            })}
          </motion.div>
        )}
      </AnimatePresence>
    </div>
  );
}
