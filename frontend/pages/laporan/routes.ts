// The report page as the route table sees it.
import type { PageRoute } from "../../lib/pageRoute";

export const laporanRoutes: PageRoute[] = [
  { path: "/laporan", title: "Laporan Keuangan", load: () => import("./LaporanPage").then((m) => m.LaporanPage) },
];
