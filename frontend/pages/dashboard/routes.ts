// The dashboard as the route table sees it. What it shows of other features comes from `lenders`,
// which the route table gives it.
import { createElement } from "react";
import type { PageRoute } from "../../lib/pageRoute";
import { loadBorrowed, type DashboardBorrowed, type DashboardLenders } from "./borrowed";

export function dashboardRoutes(lenders: DashboardLenders): PageRoute[] {
  // The dashboard's declarations and borrowed parts, kept once loaded (they come ahead with the
  // page), so that its data is asked for in the same turn as the sign-in stores the session, before
  // the page renders.
  type Ahead = { hooks: typeof import("./hooks"); borrowed: DashboardBorrowed };
  let ahead: Ahead | undefined;
  const loadAhead = () =>
    Promise.all([import("./hooks"), loadBorrowed(lenders)]).then(([hooks, borrowed]) => (ahead = { hooks, borrowed }));
  return [
    {
      path: "/dashboard",
      title: "Dashboard",
      load: () =>
        Promise.all([import("./DashboardPage"), loadBorrowed(lenders)]).then(([m, borrowed]) => {
          const Dashboard = () => createElement(m.DashboardPage, { borrowed });
          return Dashboard;
        }),
      preload: loadAhead,
      preloadWhenIdle: () => import("./chartModule").then((m) => m.loadFinancialChart()),
      prefetch: (client, user) => {
        const prefetch = ({ hooks, borrowed }: Ahead) => hooks.prefetchDashboard(client, user.role, borrowed);
        if (ahead) prefetch(ahead);
        else void loadAhead().then(prefetch);
      },
    },
  ];
}
