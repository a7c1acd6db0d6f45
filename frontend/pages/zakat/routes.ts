// The zakat pages as the route table sees them.
import type { PageRoute } from "../../lib/pageRoute";

export const zakatRoutes: PageRoute[] = [
  { path: "/zakat/muzakki", title: "Pengelola Muzakki", load: () => import("./MuzakkiPage").then((m) => m.MuzakkiPage) },
  { path: "/zakat/mustahiq", title: "Pengelola Zakat", load: () => import("./MustahiqPage").then((m) => m.MustahiqPage) },
  { path: "/zakat/penerimaan", title: "Penerimaan Zakat", load: () => import("./ZakatReceiptsPage").then((m) => m.ZakatReceiptsPage) },
  {
    path: "/zakat/penyaluran",
    title: "Penyaluran Zakat",
    load: () => import("./ZakatDistributionsPage").then((m) => m.ZakatDistributionsPage),
  },
];
