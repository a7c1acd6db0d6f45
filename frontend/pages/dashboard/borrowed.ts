// What the dashboard shows of other features: the cash book's cards and the agenda's list. The
// route table loads them from their features and hands them in, so the dashboard imports neither.
import type { ComponentType } from "react";
import type { QueryDecl } from "../../ui/resource";

/** The cash cards as the dashboard fills them: the balance and the month's income and expense. */
export interface CashCardsProps {
  totalSaldo: number;
  pemasukanBulanIni: number;
  pengeluaranBulanIni: number;
  monthLabel?: string;
  loading?: boolean;
  className?: string;
}

export interface DashboardBorrowed {
  CashCards: ComponentType<CashCardsProps>;
  /** One page of the agenda for a query text; the panel asks for "" and reads the answer itself. */
  agendaList: QueryDecl<[string], unknown>;
}

/** How the route table reaches the borrowed parts: each from its own feature, loaded lazily. */
export interface DashboardLenders {
  loadCashCards: () => Promise<DashboardBorrowed["CashCards"]>;
  loadAgendaList: () => Promise<DashboardBorrowed["agendaList"]>;
}

export const loadBorrowed = (lenders: DashboardLenders): Promise<DashboardBorrowed> =>
  Promise.all([lenders.loadCashCards(), lenders.loadAgendaList()]).then(([CashCards, agendaList]) => ({ CashCards, agendaList }));
