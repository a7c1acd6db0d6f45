import type { KeyboardEvent, ReactNode } from "react";
import { Listbox, ListboxButton, ListboxOption, ListboxOptions } from "@headlessui/react";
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

/**
 * A drop-down drawn by the front end; options match the value by their text form. The list opens
 * with a press, Enter, Space or the arrow keys, is walked with the arrow keys (Home, End, typed letters), chosen
 * with Enter and closed with Escape or a press outside it.
 */
export function Select({ options, value, onChange, placeholder = "Pilih opsi...", icon, className, disabled = false, error }: SelectProps) {
  const chosen = options.find((o) => String(o.value) === String(value ?? ""));
  return (
    <Listbox
      value={chosen ? String(chosen.value) : null}
      onChange={(key: string | null) => {
        const option = options.find((o) => String(o.value) === key);
        if (option) onChange(option.value);
      }}
      disabled={disabled}
    >
      {({ open }) => (
        <div className="relative w-full">
          <ListboxButton
            onKeyDown={(e: KeyboardEvent<HTMLButtonElement>) => {
              // The list box would hand Enter to the form around it (a submit); here Enter opens the
              // list as Space and the down arrow do. A prevented key skips the list box's own handler.
              if (e.key !== "Enter") return;
              e.preventDefault();
              if (!open)
                e.currentTarget.dispatchEvent(
                  new globalThis.KeyboardEvent("keydown", { key: "ArrowDown", bubbles: true, cancelable: true }),
                );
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
          </ListboxButton>
          <ListboxOptions
            modal={false}
            className="scrollbar-none absolute left-0 top-full z-[90] mt-2 max-h-[250px] w-full min-w-[200px] overflow-y-auto rounded-2xl border border-slate-200 bg-white p-1 shadow-xl focus:outline-none dark:border-slate-700 dark:bg-slate-900"
          >
            {options.map((o) => (
              <ListboxOption
                key={String(o.value)}
                value={String(o.value)}
                className={({ selected, focus }) =>
                  clsx(
                    "block w-full cursor-pointer rounded-xl px-3 py-2 text-left text-sm",
                    selected
                      ? "bg-emerald-50 font-semibold text-emerald-700 dark:bg-emerald-500/10 dark:text-emerald-400"
                      : "text-slate-700 dark:text-slate-200",
                    !selected && focus && "bg-slate-50 dark:bg-slate-800",
                  )
                }
              >
                {o.label}
              </ListboxOption>
            ))}
          </ListboxOptions>
        </div>
      )}
    </Listbox>
  );
}
