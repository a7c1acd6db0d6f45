// The report page as the route table sees it. Its cash cards are the cash book's, which the route
// table hands in through `loadCashCards`.
import { createElement } from "react";
import type { PageRoute } from "../../lib/pageRoute";
import type { CashCards } from "./LaporanPage";

export function laporanRoutes({ loadCashCards }: { loadCashCards: () => Promise<CashCards> }): PageRoute[] {
  return [
    {
      path: "/laporan",
      title: "Laporan Keuangan",
      load: () =>
        Promise.all([import("./LaporanPage"), loadCashCards()]).then(([m, cards]) => {
          const Laporan = () => createElement(m.LaporanPage, { CashCards: cards });
          return Laporan;
        }),
    },
  ];
}
