// The profile page as the route table sees it.
import type { PageRoute } from "../../lib/pageRoute";

export const profileRoutes: PageRoute[] = [
  { path: "/profile", title: "Profil Saya", load: () => import("./ProfilePage").then((m) => m.ProfilePage) },
];
