// The dashboard's two reads: its figures per period, and the agenda list it shares with the agenda
// page (the same key and command, so either page's fetch serves the other).
import { apiClient } from "../../../lib/apiClient";
import { commandList, useResourceQuery, type QueryDecl } from "../../../ui";
import { readDashboard, type DashboardData, type DashboardRange } from "./model";

export const DASHBOARD_KEY = "dashboard";

export const dashboard = {
  key: (range: DashboardRange) => [DASHBOARD_KEY, range],
  fetch: async (range: DashboardRange) => readDashboard((await apiClient.get(`/dashboard?range=${range}`)).data),
  staleTime: 5 * 60 * 1000,
} satisfies QueryDecl<[DashboardRange], DashboardData>;

export const agendaList = commandList<unknown>("agenda", "list_agenda", { staleTime: 300_000 });

export const useDashboard = (range: DashboardRange) => useResourceQuery(dashboard, range);
export const useDashboardAgenda = () => useResourceQuery(agendaList, "");
