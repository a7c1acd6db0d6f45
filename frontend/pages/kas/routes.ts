// The cash-book page as the route table sees it, and the cash cards it lends to the pages that show
// the same figures (the dashboard, the report): the route table hands them in.
import type { PageRoute } from "../../lib/pageRoute";

export const kasRoutes: PageRoute[] = [{ path: "/kas", title: "Pengelola Kas", load: () => import("./KasPage").then((m) => m.KasPage) }];

export const loadCashCards = () => import("./KasStatCards").then((m) => m.KasStatCards);
