import type { PageRoute } from "../../lib/pageRoute";

export const recordsRoutes: PageRoute[] = [
  { path: "/dashboard", title: "Dashboard", load: () => import("./DashboardPage").then((m) => m.DashboardPage) },
  { path: "/inventaris", title: "Pengelola Inventaris", load: () => import("./inventaris/InventarisPage").then((m) => m.InventarisPage) },
  { path: "/agenda", title: "Pengelola Agenda", load: () => import("./agenda/AgendaPage").then((m) => m.AgendaPage) },
];
