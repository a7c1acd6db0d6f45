// The dashboard's figures per period. The coming-events panel reads the agenda's own list, handed in.
import { apiClient } from "../../lib/apiClient";
import type { QueryClient } from "@tanstack/react-query";
import { prefetchResource, useResourceQuery, type QueryDecl } from "../../ui/resource";
import type { DashboardBorrowed } from "./borrowed";
import { AGENDA_ROLES, DEFAULT_RANGE, readDashboard, type DashboardData, type DashboardRange } from "./model";

export const DASHBOARD_KEY = "dashboard";

export const dashboard = {
  key: (range: DashboardRange) => [DASHBOARD_KEY, range],
  fetch: async (range: DashboardRange) => readDashboard((await apiClient.get(`/dashboard?range=${range}`)).data),
  staleTime: 5 * 60 * 1000,
} satisfies QueryDecl<[DashboardRange], DashboardData>;

export const useDashboard = (range: DashboardRange) => useResourceQuery(dashboard, range);

/**
 * Asks for what the dashboard's first render shows (the figures of the default period and, for the
 * staff roles, the agenda) as soon as the user is signed in: the page then draws them in its first
 * render, instead of asking after its first paint and drawing itself a second time.
 */
export function prefetchDashboard(client: QueryClient, role: string, { agendaList }: Pick<DashboardBorrowed, "agendaList">): void {
  void prefetchResource(client, dashboard, DEFAULT_RANGE);
  if (AGENDA_ROLES.includes(role)) void prefetchResource(client, agendaList, "");
}
