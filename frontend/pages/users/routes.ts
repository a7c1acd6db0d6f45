// The staff page as the route table sees it.
import type { PageRoute } from "../../lib/pageRoute";

export const usersRoutes: PageRoute[] = [
  {
    path: "/user-management",
    title: "Manajemen Pengguna",
    load: () => import("./UserManagementPage").then((m) => m.UserManagementPage),
  },
];
