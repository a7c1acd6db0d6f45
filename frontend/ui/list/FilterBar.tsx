import type { ReactNode } from "react";
import { Search } from "lucide-react";

export interface FilterBarProps {
  searchPlaceholder?: string;
  searchValue: string;
  onSearchChange: (text: string) => void;
  addon?: ReactNode;
  children?: ReactNode;
}

export function FilterBar({ searchPlaceholder = "Cari...", searchValue, onSearchChange, addon, children }: FilterBarProps) {
  return (
    <div className="relative z-30 grid grid-cols-2 gap-3 rounded-3xl border border-slate-200 bg-white p-4 shadow-sm md:flex md:flex-wrap md:items-center dark:border-slate-800 dark:bg-slate-900">
      <div className="group relative min-w-0 md:min-w-64 md:flex-1">
        <Search className="pointer-events-none absolute left-4 top-1/2 h-4 w-4 -translate-y-1/2 text-slate-400 group-focus-within:text-emerald-500" />
        <input
          type="text"
          value={searchValue}
          placeholder={searchPlaceholder}
          onChange={(e) => onSearchChange(e.target.value)}
          className="w-full rounded-2xl border border-slate-200 bg-white py-2.5 pl-10 pr-4 text-sm outline-none transition focus:border-emerald-500 focus:ring-2 focus:ring-emerald-500/20 dark:border-slate-700 dark:bg-slate-900"
        />
      </div>
      {children ? <div className="flex shrink-0 items-center justify-end gap-2 md:order-last md:ml-auto">{children}</div> : null}
      {addon ? <div className="col-span-2 md:col-span-1">{addon}</div> : null}
    </div>
  );
}
