// The inventory page as the route table sees it.
import type { PageRoute } from "../../lib/pageRoute";

export const inventarisRoutes: PageRoute[] = [
  { path: "/inventaris", title: "Pengelola Inventaris", load: () => import("./InventarisPage").then((m) => m.InventarisPage) },
];
