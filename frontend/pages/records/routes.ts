import type { PageRoute } from "../../lib/pageRoute";

export const recordsRoutes: PageRoute[] = [
  { path: "/dashboard", title: "Dashboard", load: () => import("./DashboardPage").then((m) => m.DashboardPage) },
];
