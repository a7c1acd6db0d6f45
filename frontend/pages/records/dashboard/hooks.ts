// The dashboard's figures per period. The coming-events panel reads the agenda page's own list.
import { apiClient } from "../../../lib/apiClient";
import { useResourceQuery, type QueryDecl } from "../../../ui/resource";
import { readDashboard, type DashboardData, type DashboardRange } from "./model";

export const DASHBOARD_KEY = "dashboard";

export const dashboard = {
  key: (range: DashboardRange) => [DASHBOARD_KEY, range],
  fetch: async (range: DashboardRange) => readDashboard((await apiClient.get(`/dashboard?range=${range}`)).data),
  staleTime: 5 * 60 * 1000,
} satisfies QueryDecl<[DashboardRange], DashboardData>;

export const useDashboard = (range: DashboardRange) => useResourceQuery(dashboard, range);
