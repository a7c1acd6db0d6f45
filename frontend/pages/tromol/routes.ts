// The charity-box pages as the route table sees them.
import type { PageRoute } from "../../lib/pageRoute";

export const tromolRoutes: PageRoute[] = [
  { path: "/tromol", title: "Pengelola Tromol", load: () => import("./TromolBoxesPage").then((m) => m.TromolBoxesPage) },
  // The count is entered on a page of its own that fills the window.
  {
    path: "/tromol/input",
    title: "Input Tromol",
    bare: true,
    load: () => import("./TromolInputPage").then((m) => m.TromolInputPage),
  },
  { path: "/tromol/history", title: "Tromol", load: () => import("./TromolHistoryPage").then((m) => m.TromolHistoryPage) },
];
