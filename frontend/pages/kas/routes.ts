// The cash-book page as the route table sees it.
import type { PageRoute } from "../../lib/pageRoute";

export const kasRoutes: PageRoute[] = [{ path: "/kas", title: "Pengelola Kas", load: () => import("./KasPage").then((m) => m.KasPage) }];
