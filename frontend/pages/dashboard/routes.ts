// The dashboard as the route table sees it.
import type { PageRoute } from "../../lib/pageRoute";

// The dashboard's declarations, kept once loaded (they come ahead with the page), so that its
// data is asked for in the same turn as the sign-in stores the session, before the page renders.
let dashboardHooks: typeof import("./hooks") | undefined;
const loadDashboardHooks = () => import("./hooks").then((m) => (dashboardHooks = m));

export const dashboardRoutes: PageRoute[] = [
  {
    path: "/dashboard",
    title: "Dashboard",
    load: () => import("./DashboardPage").then((m) => m.DashboardPage),
    preload: loadDashboardHooks,
    preloadWhenIdle: () => import("./chartModule").then((m) => m.loadFinancialChart()),
    prefetch: (client, user) => {
      if (dashboardHooks) dashboardHooks.prefetchDashboard(client, user.role);
      else void loadDashboardHooks().then((m) => m.prefetchDashboard(client, user.role));
    },
  },
];
