// The agenda page as the route table sees it.
import type { PageRoute } from "../../lib/pageRoute";

export const agendaRoutes: PageRoute[] = [
  { path: "/agenda", title: "Pengelola Agenda", load: () => import("./AgendaPage").then((m) => m.AgendaPage) },
];
