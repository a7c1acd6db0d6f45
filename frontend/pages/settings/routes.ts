// The settings page as the route table sees it.
import type { PageRoute } from "../../lib/pageRoute";

export const settingsRoutes: PageRoute[] = [
  { path: "/settings", title: "Pengaturan Sistem", load: () => import("./SettingsPage").then((m) => m.SettingsPage) },
];
