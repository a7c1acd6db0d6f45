import { useLayoutEffect, useRef, useState, type CSSProperties, type ReactNode, type RefObject } from "react";
import { LoaderCircle, type LucideIcon } from "lucide-react";
import clsx from "clsx";
import { Skeleton } from "../list/States";
import { compactFigureText } from "../format";

export type StatTone = "green" | "red" | "blue" | "orange" | "slate";

const tiles: Record<StatTone, string> = {
  green: "bg-emerald-50 text-emerald-600 dark:bg-emerald-500/10 dark:text-emerald-400",
  red: "bg-red-50 text-red-600 dark:bg-red-500/10 dark:text-red-400",
  blue: "bg-blue-50 text-blue-600 dark:bg-blue-500/10 dark:text-blue-400",
  orange: "bg-orange-50 text-orange-600 dark:bg-orange-500/10 dark:text-orange-400",
  slate: "bg-slate-100 text-slate-600 dark:bg-slate-800 dark:text-slate-300",
};

export const statFigureColours: Record<StatTone, string> = {
  green: "text-emerald-600 dark:text-emerald-400",
  red: "text-red-600 dark:text-red-400",
  blue: "text-blue-600 dark:text-blue-400",
  orange: "text-orange-600 dark:text-orange-400",
  slate: "text-slate-900 dark:text-slate-100",
};

export interface StatCardProps {
  icon: LucideIcon;
  /** The colour of the icon's tile. */
  tone: StatTone;
  label: ReactNode;
  figure: ReactNode;
  /** The figure's colour; the label's text colour by default. */
  figureTone?: StatTone;
  /** Shown at the top right while not fetching. */
  badge?: string;
  loading?: boolean;
  isFetching?: boolean;
  className?: string;
  /** A card of a row of four, which stand side by side from a window 1024 px wide: a smaller figure and padding until 1280 px. */
  compact?: boolean;
}

// A figure stays on one line: a long one (up to Rp 999.999.999.999 in a narrow card) takes a type
// small enough for its characters to fit the card's width, a short one keeps the card's own size,
// and none gets smaller than the card's label. A character of the bold figure (digits, "Rp", "+")
// is at most about 0.6 of its size wide (the class holds the number itself, for the style sheet's
// build to find it).
const CHAR_WIDTH = 0.6;
const figureFit = "text-[length:max(0.75rem,min(var(--figure-size),calc(100cqi/var(--figure-chars)/0.6)))]";

/**
 * Whether a figure of `chars` characters would need a type smaller than the label's to stand on
 * one line in the box: it then shows its short form. Follows the box's width.
 */
function useTooLong(box: RefObject<HTMLElement | null>, label: RefObject<HTMLElement | null>, chars: number): boolean {
  const [tooLong, setTooLong] = useState(false);
  useLayoutEffect(() => {
    const e = box.current;
    if (!e || !label.current || typeof ResizeObserver === "undefined") return;
    const least = parseFloat(getComputedStyle(label.current).fontSize);
    const look = () => setTooLong(e.clientWidth < chars * CHAR_WIDTH * least);
    look();
    const observer = new ResizeObserver(look);
    observer.observe(e);
    return () => observer.disconnect();
  }, [box, label, chars]);
  return tooLong;
}

/** One figure card: an icon tile, a label and a figure, with its loading and refreshing looks. */
export function StatCard({
  icon: Icon,
  tone,
  label,
  figure,
  figureTone = "slate",
  badge,
  loading = false,
  isFetching = false,
  className,
  compact = false,
}: StatCardProps) {
  const box = useRef<HTMLDivElement>(null);
  const labelRef = useRef<HTMLParagraphElement>(null);
  const text = typeof figure === "string" ? figure : null;
  const short = text === null ? null : compactFigureText(text);
  // A figure too long for the card at the label's size shows its short form ("Rp 1,01 T"), the
  // whole figure on hover and for assistive technology.
  const shortShown = useTooLong(box, labelRef, text?.length ?? 0) && short !== null;
  const shown = shortShown ? short : text;
  return (
    <div
      data-testid="stat-card"
      className={clsx(
        "relative flex min-w-0 flex-col gap-3 rounded-2xl border border-slate-200 bg-white shadow-sm dark:border-slate-800 dark:bg-slate-900",
        compact ? "p-4 xl:p-5" : "p-5",
        className,
      )}
    >
      {isFetching ? (
        <LoaderCircle data-testid="stat-card-spinner" className="absolute right-4 top-4 h-4 w-4 animate-spin text-slate-400" />
      ) : badge ? (
        <span className="absolute right-4 top-4 rounded-full bg-slate-100 px-2 py-0.5 text-[10px] font-bold uppercase text-slate-500 dark:bg-slate-800 dark:text-slate-400">
          {badge}
        </span>
      ) : null}
      <span className={clsx("flex h-10 w-10 items-center justify-center rounded-xl", tiles[tone])}>
        <Icon className="h-5 w-5" />
      </span>
      <div ref={box} className="@container min-w-0">
        <p ref={labelRef} className="text-xs font-semibold text-slate-500 dark:text-slate-400">
          {label}
        </p>
        {loading ? (
          <Skeleton className="mt-2 h-7 w-3/4" />
        ) : (
          <p
            data-testid="stat-figure"
            data-tone={figureTone}
            className={clsx(
              "mt-1 whitespace-nowrap font-bold transition-opacity",
              "leading-7",
              compact ? "[--figure-size:1rem] xl:[--figure-size:1.25rem]" : "[--figure-size:1.25rem]",
              shown !== null ? figureFit : "text-(length:--figure-size)",
              statFigureColours[figureTone],
              isFetching && "opacity-50",
            )}
            style={shown !== null ? ({ "--figure-chars": shown.length } as CSSProperties) : undefined}
            title={shortShown ? (text ?? undefined) : undefined}
          >
            {shortShown ? (
              <>
                <span aria-hidden>{short}</span>
                <span className="sr-only">{text}</span>
              </>
            ) : (
              figure
            )}
          </p>
        )}
      </div>
    </div>
  );
}
