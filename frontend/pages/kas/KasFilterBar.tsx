// The cash book's filter bar: search, the kind tabs, the category menu, the sort button and, for
// treasurers, "Catat Transaksi".
import { Menu, MenuButton, MenuItem, MenuItems } from "@headlessui/react";
import { motion } from "motion/react";
import { ChevronDown, Funnel, Plus, SlidersHorizontal } from "lucide-react";
import clsx from "clsx";
import { BarDivider, FilterBar } from "../../ui";
import { filterLabel, filterMenu, kasTypeTabs, sortLabel } from "./rules";

export interface KasFilterBarProps {
  localSearch: string;
  onSearchChange: (text: string) => void;
  typeFilter: string;
  onTypeChange: (type: string) => void;
  categoryFilter: string;
  onCategoryChange: (category: string) => void;
  sortOrder: string;
  onSortChange: () => void;
  isBendaharaOrAdmin: boolean;
  onAddClick: () => void;
}

export function KasFilterBar({
  localSearch,
  onSearchChange,
  typeFilter,
  onTypeChange,
  categoryFilter,
  onCategoryChange,
  sortOrder,
  onSortChange,
  isBendaharaOrAdmin,
  onAddClick,
}: KasFilterBarProps) {
  const addon = (
    <div className="flex flex-wrap items-center gap-3">
      <div role="tablist" aria-label="Jenis transaksi" className="flex rounded-2xl bg-slate-100 p-1 dark:bg-slate-800">
        {kasTypeTabs.map((tab) => {
          const active = tab.value === typeFilter;
          return (
            <button
              key={tab.value || "semua"}
              type="button"
              role="tab"
              aria-selected={active}
              onClick={() => onTypeChange(tab.value)}
              className={clsx(
                "relative rounded-xl px-4 py-1.5 text-sm font-semibold transition-colors",
                active
                  ? "text-emerald-600 dark:text-emerald-400"
                  : "text-slate-500 hover:text-slate-700 dark:text-slate-400 dark:hover:text-slate-200",
              )}
            >
              {active ? (
                <motion.span
                  layoutId="activeFilterKasTab"
                  className="absolute inset-0 rounded-xl bg-white shadow-sm dark:bg-slate-900"
                  transition={{ type: "spring", bounce: 0.2, duration: 0.4 }}
                />
              ) : null}
              <span className="relative">{tab.label}</span>
            </button>
          );
        })}
      </div>
      <Menu as="div" className="relative">
        <MenuButton className="flex min-w-[200px] items-center gap-2 rounded-2xl border border-slate-200 bg-white px-4 py-2 text-sm font-medium text-slate-700 transition hover:border-emerald-500 dark:border-slate-700 dark:bg-slate-900 dark:text-slate-200">
          {({ open }) => (
            <>
              <Funnel className="h-4 w-4 shrink-0 text-slate-400" />
              <span className="flex-1 whitespace-nowrap text-left">{filterLabel(categoryFilter)}</span>
              <ChevronDown className={clsx("h-4 w-4 shrink-0 transition-transform", open && "rotate-180")} />
            </>
          )}
        </MenuButton>
        <MenuItems
          transition
          anchor={{ to: "bottom start", gap: 8 }}
          className="z-50 w-[220px] rounded-2xl border border-slate-200 bg-white p-1.5 shadow-lg outline-none transition duration-150 ease-out data-[closed]:translate-y-2.5 data-[closed]:opacity-0 dark:border-slate-700 dark:bg-slate-900"
        >
          {filterMenu(typeFilter).map((c) => (
            <MenuItem key={c.value || "semua"}>
              <button
                type="button"
                onClick={() => onCategoryChange(c.value)}
                className={clsx(
                  "block w-full rounded-xl px-3 py-2 text-left text-sm data-[focus]:bg-slate-100 dark:data-[focus]:bg-slate-800",
                  c.value === categoryFilter
                    ? "font-semibold text-emerald-600 dark:text-emerald-400"
                    : "text-slate-600 dark:text-slate-300",
                )}
              >
                {c.label}
              </button>
            </MenuItem>
          ))}
        </MenuItems>
      </Menu>
    </div>
  );

  return (
    <FilterBar searchPlaceholder="Cari keterangan transaksi..." searchValue={localSearch} onSearchChange={onSearchChange} addon={addon}>
      <button
        type="button"
        onClick={onSortChange}
        className="flex items-center gap-2 rounded-2xl border border-slate-200 bg-white px-4 py-2.5 text-sm font-medium text-slate-700 transition hover:border-emerald-500 dark:border-slate-700 dark:bg-slate-900 dark:text-slate-200"
      >
        <SlidersHorizontal className="h-4 w-4" />
        {sortLabel(sortOrder)}
      </button>
      {isBendaharaOrAdmin ? (
        <>
          <BarDivider />
          <button
            type="button"
            onClick={onAddClick}
            className="flex items-center gap-2 rounded-2xl bg-emerald-600 px-4 py-2.5 text-sm font-semibold text-white shadow-sm transition hover:bg-emerald-700"
          >
            <Plus className="h-4 w-4" />
            Catat Transaksi
          </button>
        </>
      ) : null}
    </FilterBar>
  );
}
