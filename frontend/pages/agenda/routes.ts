// The agenda page as the route table sees it, and the agenda's list, which the route table hands to
// the dashboard's coming-events panel (both read one cache entry).
import type { PageRoute } from "../../lib/pageRoute";

export const agendaRoutes: PageRoute[] = [
  { path: "/agenda", title: "Pengelola Agenda", load: () => import("./AgendaPage").then((m) => m.AgendaPage) },
];

export const loadAgendaList = () => import("./hooks").then((m) => m.agendaList);
