// The records pages as the route table sees them.
import type { PageRoute } from "../../lib/pageRoute";

export const recordsRoutes: PageRoute[] = [
  {
    path: "/dashboard",
    title: "Dashboard",
    load: () => import("./dashboard/DashboardPage").then((m) => m.DashboardPage),
    preload: () => import("./dashboard/FinancialChart"),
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
