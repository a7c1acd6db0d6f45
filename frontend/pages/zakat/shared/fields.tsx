// Small form pieces the zakat drawers share.
import clsx from "clsx";
import type { ZakatType } from "./rules";

/** The two type buttons of the receipt and distribution forms. */
export function ZakatTypeButtons({ value, onChange }: { value: ZakatType; onChange: (type: ZakatType) => void }) {
  const options: Array<[ZakatType, string]> = [
    ["fitrah", "Zakat Fitrah"],
    ["maal", "Zakat Maal"],
  ];
  return (
    <div className="grid grid-cols-2 gap-3" role="group">
      {options.map(([type, label]) => (
        <button
          key={type}
          type="button"
          aria-pressed={value === type}
          onClick={() => onChange(type)}
          className={clsx(
            "rounded-2xl border px-4 py-3 text-sm font-bold transition",
            value === type
              ? "border-emerald-500 bg-emerald-50 text-emerald-700 dark:bg-emerald-500/10 dark:text-emerald-400"
              : "border-slate-200 bg-white text-slate-600 hover:bg-slate-50 dark:border-slate-700 dark:bg-slate-900 dark:text-slate-300 dark:hover:bg-slate-800",
          )}
        >
          {label}
        </button>
      ))}
    </div>
  );
}

export function CategoryBadge({ category }: { category: string | null }) {
  const fitrah = category === "zakat_fitrah";
  return (
    <span
      className={clsx(
        "inline-flex rounded-full px-2.5 py-1 text-xs font-bold",
        fitrah
          ? "bg-blue-50 text-blue-700 dark:bg-blue-500/10 dark:text-blue-400"
          : "bg-indigo-50 text-indigo-700 dark:bg-indigo-500/10 dark:text-indigo-400",
      )}
    >
      {fitrah ? "Zakat Fitrah" : "Zakat Maal"}
    </span>
  );
}
