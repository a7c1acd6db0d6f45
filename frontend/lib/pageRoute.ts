// How a feature tells the route table about its pages. Each feature exports a list of these from
// its own `routes.ts`; the table loads every page lazily, as its own chunk, wraps it in the signed-in
// frame with the given header title and guards it with the roles of its path (lib/access.ts).
import type { ComponentType } from "react";
import type { QueryClient } from "@tanstack/react-query";
import type { User } from "./auth/types";
import type { GuardedPath } from "./access";

export interface PageRoute {
  path: GuardedPath;
  /** The frame header's title. */
  title: string;
  /** Loads the page's module and picks the page from it: `() => import("./KasPage").then((m) => m.KasPage)`. */
  load: () => Promise<ComponentType>;
  /** Fetches ahead, with the page's own module, a module its `prefetch` needs at once. */
  preload?: () => Promise<unknown>;
  /**
   * Fetches ahead, when the sign-in screen is idle after `preload`, a module the page draws only
   * after its first drawing (the dashboard's chart). Not asked for at the sign-in press, where it
   * would hold up that first drawing.
   */
  preloadWhenIdle?: () => Promise<unknown>;
  /**
   * Asks for the data the page's first render shows, the moment the user is signed in (the page a
   * sign-in leads to): the page then draws it at once instead of asking after its first paint.
   */
  prefetch?: (client: QueryClient, user: User) => void;
  /** A page that fills the window itself, without the sidebar and header frame. */
  bare?: boolean;
}
