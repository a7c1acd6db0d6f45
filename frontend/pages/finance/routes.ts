// The charity-box, report and settings pages as the route table sees them.
import type { PageRoute } from "../../lib/pageRoute";

export const financeRoutes: PageRoute[] = [
  { path: "/tromol", title: "Pengelola Tromol", load: () => import("./tromol/TromolBoxesPage").then((m) => m.TromolBoxesPage) },
  // The count is entered on a page of its own that fills the window.
  {
    path: "/tromol/input",
    title: "Input Tromol",
    bare: true,
    load: () => import("./tromol/TromolInputPage").then((m) => m.TromolInputPage),
  },
  { path: "/tromol/history", title: "Tromol", load: () => import("./tromol/TromolHistoryPage").then((m) => m.TromolHistoryPage) },
  { path: "/laporan", title: "Laporan Keuangan", load: () => import("./laporan/LaporanPage").then((m) => m.LaporanPage) },
  { path: "/settings", title: "Pengaturan Sistem", load: () => import("./settings/SettingsPage").then((m) => m.SettingsPage) },
];
