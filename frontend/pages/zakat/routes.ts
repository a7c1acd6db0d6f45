// The zakat pages as the route table sees them.
import type { PageRoute } from "../../lib/pageRoute";

export const zakatRoutes: PageRoute[] = [
  { path: "/zakat/muzakki", title: "Pengelola Muzakki", load: () => import("./muzakki/MuzakkiPage").then((m) => m.MuzakkiPage) },
  { path: "/zakat/mustahiq", title: "Pengelola Zakat", load: () => import("./mustahiq/MustahiqPage").then((m) => m.MustahiqPage) },
  {
    path: "/zakat/penerimaan",
    title: "Penerimaan Zakat",
    load: () => import("./penerimaan/ZakatReceiptsPage").then((m) => m.ZakatReceiptsPage),
  },
  {
    path: "/zakat/penyaluran",
    title: "Penyaluran Zakat",
    load: () => import("./penyaluran/ZakatDistributionsPage").then((m) => m.ZakatDistributionsPage),
  },
];
