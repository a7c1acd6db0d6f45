// What the window shows once somebody is signed in: every feature's pages and the frame around
// them, each its own chunk. The sign-in screen fetches the frame and the first page ahead, while
// the user is still typing, so that signing in does not wait for their code.
import { lazy, type ComponentType, type LazyExoticComponent } from "react";
import type { QueryClient } from "@tanstack/react-query";
import type { User } from "../../lib/auth/types";
import type { PageRoute } from "../../lib/pageRoute";
import { agendaRoutes, loadAgendaList } from "../../pages/agenda/routes";
import { dashboardRoutes } from "../../pages/dashboard/routes";
import { inventarisRoutes } from "../../pages/inventaris/routes";
import { kasRoutes, loadCashCards } from "../../pages/kas/routes";
import { laporanRoutes } from "../../pages/laporan/routes";
import { profileRoutes } from "../../pages/profile/routes";
import { settingsRoutes } from "../../pages/settings/routes";
import { tromolRoutes } from "../../pages/tromol/routes";
import { usersRoutes } from "../../pages/users/routes";
import { zakatRoutes } from "../../pages/zakat/routes";

/** A loader that keeps what it loaded, so that later callers can take it without waiting. */
export interface KeptLoader<T> {
  (): Promise<T>;
  /** What the first successful load gave; undefined until then. */
  readonly value: T | undefined;
}

export function keepLoaded<T>(load: () => Promise<T>): KeptLoader<T> {
  let value: T | undefined;
  const kept = () =>
    load().then((loaded) => {
      value = loaded;
      return loaded;
    });
  return Object.defineProperty(kept, "value", { get: () => value }) as KeptLoader<T>;
}

/**
 * A lazy component over a kept loader. Once the module is in (say, preloaded while the user typed),
 * it renders in the same pass: React's lazy takes a thenable that answers at once as loaded, so
 * nothing suspends, no fallback is drawn, and React does not hold the revealed page back (it waits
 * up to 300 ms after a fallback before showing what replaces it).
 */
export function lazyKept<P extends object>(load: KeptLoader<ComponentType<P>>): LazyExoticComponent<ComponentType<P>> {
  return lazy(() => {
    const loaded = load.value;
    if (loaded === undefined) return load().then((component) => ({ default: component }));
    const ready = { default: loaded };
    return { then: (resolve: (module: typeof ready) => void) => resolve(ready) } as Promise<typeof ready>;
  });
}

/** A feature's route whose page, once loaded, is kept for the route table to draw at once. */
export interface SignedInRoute extends PageRoute {
  load: KeptLoader<ComponentType>;
}

/**
 * Every feature's routes. A feature adds its list here; its roles live in lib/access.ts. A page that
 * shows another feature's part is handed it here, so that no feature imports another.
 */
export const pageRoutes: readonly SignedInRoute[] = [
  ...dashboardRoutes({ loadCashCards, loadAgendaList }),
  ...profileRoutes,
  ...usersRoutes,
  ...inventarisRoutes,
  ...agendaRoutes,
  ...zakatRoutes,
  ...kasRoutes,
  ...tromolRoutes,
  ...laporanRoutes({ loadCashCards }),
  ...settingsRoutes,
].map((route) => ({ ...route, load: keepLoaded(route.load) }));

/** The page a sign-in leads to. */
export const FIRST_PAGE = "/dashboard";
const firstPage = pageRoutes.find((route) => route.path === FIRST_PAGE);

export const loadAppLayout = keepLoaded(() => import("../layout/AppLayout").then((m) => m.AppLayout));

// Fetched once; later calls find the modules in the page's module map.
let preloading: Promise<unknown> | null = null;

/**
 * Fetches and evaluates the signed-in frame and the first page (with what it preloads) without
 * drawing them. A failure is not reported here: the route that needs the module loads it again and
 * shows its own error.
 */
export function preloadSignedIn(): Promise<unknown> {
  preloading ??= Promise.all([loadAppLayout(), firstPage?.load(), firstPage?.preload?.()]).catch(() => {
    preloading = null;
  });
  return preloading;
}

/** Fetches what the first page draws after its first drawing; a failure is left to the page. */
export function preloadWhenIdle(): Promise<unknown> {
  return firstPage?.preloadWhenIdle?.().catch(() => {}) ?? Promise.resolve();
}

/** Asks for the first page's data once the user is signed in; a failure is the page's to show. */
export function prefetchFirstPage(client: QueryClient, user: User): void {
  firstPage?.prefetch?.(client, user);
}

/** Whether showing a signed-in path suspends nothing: its page and, unless bare, the frame are loaded. */
export function isPageLoaded(pathname: string): boolean {
  const route = pageRoutes.find((candidate) => candidate.path === pathname);
  if (route === undefined || route.load.value === undefined) return false;
  return route.bare === true || loadAppLayout.value !== undefined;
}
