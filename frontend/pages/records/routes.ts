// The records pages as the route table sees them.
import type { PageRoute } from "../../lib/pageRoute";

// The dashboard's declarations, kept once loaded (they come ahead with the page), so that its
// data is asked for in the same turn as the sign-in stores the session, before the page renders.
let dashboardHooks: typeof import("./dashboard/hooks") | undefined;
const loadDashboardHooks = () => import("./dashboard/hooks").then((m) => (dashboardHooks = m));

export const recordsRoutes: PageRoute[] = [
  {
    path: "/dashboard",
    title: "Dashboard",
    load: () => import("./dashboard/DashboardPage").then((m) => m.DashboardPage),
    preload: loadDashboardHooks,
    preloadWhenIdle: () => import("./dashboard/chartModule").then((m) => m.loadFinancialChart()),
    prefetch: (client, user) => {
      if (dashboardHooks) dashboardHooks.prefetchDashboard(client, user.role);
      else void loadDashboardHooks().then((m) => m.prefetchDashboard(client, user.role));
    },
  },
  { path: "/profile", title: "Profil Saya", load: () => import("./profile/ProfilePage").then((m) => m.ProfilePage) },
  {
    path: "/user-management",
    title: "Manajemen Pengguna",
    load: () => import("./users/UserManagementPage").then((m) => m.UserManagementPage),
  },
  { path: "/inventaris", title: "Pengelola Inventaris", load: () => import("./inventaris/InventarisPage").then((m) => m.InventarisPage) },
  { path: "/agenda", title: "Pengelola Agenda", load: () => import("./agenda/AgendaPage").then((m) => m.AgendaPage) },
];
