// Renders the app below the title bar the way the root does, providers in the root's order, on a
// memory history, so a test can start on any path and read where the guards and pages sent the window.
import { render } from "@testing-library/react";
import { QueryClientProvider } from "@tanstack/react-query";
import type { ReactNode } from "react";
import { createMemoryRouter, RouterProvider, type InitialEntry } from "react-router";
import { AuthProvider } from "../lib/auth/AuthContext";
import { createQueryClient } from "../lib/queryClient";
import { AppRoutes } from "../shell/routes/AppRoutes";
import { ThemeProvider } from "../shell/theme/ThemeProvider";
import { installFakeBridge, type CommandHandler } from "./fakeBridge";

/** `path` may carry navigation state ({pathname, state}); `history` lies before it. */
export function renderApp(path: InitialEntry, extra?: ReactNode, history: InitialEntry[] = []) {
  const queryClient = createQueryClient();
  const router = createMemoryRouter(
    [
      {
        path: "*",
        element: (
          <>
            {extra}
            <AppRoutes />
          </>
        ),
      },
    ],
    {
      initialEntries: [...history, path],
      initialIndex: history.length,
    },
  );
  const view = render(
    <QueryClientProvider client={queryClient}>
      <ThemeProvider>
        <AuthProvider>
          <RouterProvider router={router} />
        </AuthProvider>
      </ThemeProvider>
    </QueryClientProvider>,
  );
  return { ...view, router, queryClient };
}

export const signedInStatus = (role = "super_admin") => ({
  is_authenticated: true,
  user: { id: "1", name: "Ahmad", email: "ahmad@masjid.id", role },
});

export const signedOutStatus = { is_authenticated: false, user: null };

export type ApiRequest = { method: string; path: string; body?: unknown };

/**
 * Opens `path` signed in as `role` on a fake bridge: `handlers` answer their commands and `api` the
 * REST calls, which without it fail with a text naming the request.
 */
export function openSignedIn(
  path: InitialEntry,
  role: string,
  handlers: Record<string, CommandHandler> = {},
  api?: (request: ApiRequest) => unknown,
) {
  const bridge = installFakeBridge({
    get_auth_status: () => signedInStatus(role),
    start_app_pulse: () => null,
    get_sync_status: () => ({ pending: 0, failed: 0 }),
    api_request: (args) => {
      const request = args.request as ApiRequest;
      if (api) return api(request);
      throw `no answer for ${request.method} ${request.path}`;
    },
    ...handlers,
  });
  return { bridge, ...renderApp(path) };
}
