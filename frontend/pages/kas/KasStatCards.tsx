import { Activity, ArrowDown, ArrowUp, Wallet } from "lucide-react";
import clsx from "clsx";
import { formatIDR } from "../../ui/format";
import { StatCard } from "../../ui/cards/StatCard";

export interface KasStatCardsProps {
  totalSaldo: number;
  pemasukanBulanIni: number;
  pengeluaranBulanIni: number;
  /** The month's surplus (or deficit); without it the fourth card is not drawn. */
  surplusDefisit?: number | null;
  /** The month's badge on the second to fourth card. */
  monthLabel?: string;
  loading?: boolean;
  isFetching?: boolean;
  className?: string;
  formatter?: (value: number) => string;
}

/** The row of cash figures: the balance, the month's income and expense and, when given, its surplus. */
export function KasStatCards({
  totalSaldo,
  pemasukanBulanIni,
  pengeluaranBulanIni,
  surplusDefisit,
  monthLabel,
  loading = false,
  isFetching = false,
  className = "",
  formatter = formatIDR,
}: KasStatCardsProps) {
  const withSurplus = surplusDefisit !== undefined;
  const surplus = surplusDefisit ?? 0;
  const positive = surplus >= 0;
  const common = { loading, isFetching };
  const badge = monthLabel || undefined;
  return (
    <div
      data-testid="kas-stat-cards"
      className={clsx("hidden grid-cols-2 gap-4 md:grid", withSurplus ? "xl:grid-cols-4" : "md:grid-cols-3", className)}
    >
      <StatCard {...common} icon={Wallet} tone="green" label="Total Saldo Kas" figure={formatter(totalSaldo)} />
      <StatCard
        {...common}
        icon={ArrowUp}
        tone="green"
        figureTone="green"
        label="Pemasukan Bln Ini"
        figure={formatter(pemasukanBulanIni)}
        badge={badge}
      />
      <StatCard
        {...common}
        icon={ArrowDown}
        tone="red"
        figureTone="red"
        label="Pengeluaran Bln Ini"
        figure={formatter(pengeluaranBulanIni)}
        badge={badge}
      />
      {withSurplus ? (
        <StatCard
          {...common}
          icon={Activity}
          tone={positive ? "blue" : "orange"}
          figureTone={positive ? "blue" : "orange"}
          label={
            <>
              {positive ? "Surplus" : "Defisit"}
              {" Bersih"}
            </>
          }
          figure={surplus > 0 ? `+${formatter(surplus)}` : formatter(surplus)}
          badge={badge}
        />
      ) : null}
    </div>
  );
}
