// What the window shows once somebody is signed in: every family's pages and the frame around
// them, each its own chunk. The sign-in screen fetches the frame and the first page ahead, while
// the user is still typing, so that signing in does not wait for their code.
import type { PageRoute } from "../../lib/pageRoute";
import { kasRoutes } from "../../pages/finance/kas/routes";
import { financeRoutes } from "../../pages/finance/routes";
import { recordsRoutes } from "../../pages/records/routes";
import { zakatRoutes } from "../../pages/zakat/routes";

/** Every page family's routes. A family adds its list here; its roles live in lib/access.ts. */
export const pageRoutes: readonly PageRoute[] = [...recordsRoutes, ...zakatRoutes, ...kasRoutes, ...financeRoutes];

/** The page a sign-in leads to. */
export const FIRST_PAGE = "/dashboard";

export const loadAppLayout = () => import("../layout/AppLayout");

// Fetched once; later calls find the modules in the page's module map.
let preloading: Promise<unknown> | null = null;

/**
 * Fetches and evaluates the signed-in frame and the first page without drawing them. A failure is
 * not reported here: the route that needs the module loads it again and shows its own error.
 */
export function preloadSignedIn(): Promise<unknown> {
  const first = pageRoutes.find((route) => route.path === FIRST_PAGE);
  preloading ??= Promise.all([loadAppLayout(), first?.load()]).catch(() => {
    preloading = null;
  });
  return preloading;
}
