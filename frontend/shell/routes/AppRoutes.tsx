import { lazy, Suspense, type ComponentType, type LazyExoticComponent, type ReactNode } from "react";
import { Route, Routes } from "react-router";
import { routeRoles, type Roles } from "../../lib/access";
import type { UserRole } from "../../lib/auth/types";
import { LoginPage } from "../auth/LoginPage";
import { FullScreenLoader, ProtectedRoute, Redirect, RequireRole } from "./guards";
import { isPageLoaded, lazyKept, loadAppLayout, pageRoutes, type SignedInRoute } from "./signedIn";

// The signed-in frame is loaded only once someone is signed in: the sign-in screens do not need it.
const AppLayout = lazyKept(loadAppLayout);
// The first chunk holds the sign-in form alone; the challenge wait and the error page follow it.
const LoginWaiting = lazy(() => import("../auth/LoginWaiting").then((m) => ({ default: m.LoginWaiting })));
const ErrorPage = lazy(() => import("../ErrorPage").then((m) => ({ default: m.ErrorPage })));

interface LoadedRoute extends SignedInRoute {
  Page: LazyExoticComponent<ComponentType>;
}

// Each page is its own chunk, fetched the first time its route is shown (or ahead, for the first page).
const loadedRoutes: readonly LoadedRoute[] = pageRoutes.map((route) => ({
  ...route,
  Page: lazyKept(route.load),
}));

/**
 * Whether showing `pathname` suspends nothing, so the router renders the move at once. The sign-in
 * page is in the first chunk. It must not be a transition: right after the sign-in's reply the
 * dashboard's guard sends the window back to it until the user is set, and a transition to it would
 * commit after the dashboard had been drawn for the user, drawing the sign-in form and the
 * dashboard once more.
 */
export function rendersAtOnce(pathname: string): boolean {
  return pathname === "/login" || isPageLoaded(pathname);
}

function Guard({ roles, children }: { roles: Roles; children: ReactNode }) {
  if (roles.includes("all")) return <>{children}</>;
  return <RequireRole roles={roles as readonly UserRole[]}>{children}</RequireRole>;
}

function FramedPage({ route }: { route: LoadedRoute }) {
  const { Page } = route;
  return (
    <Guard roles={routeRoles[route.path]}>
      <Suspense fallback={<FullScreenLoader />}>
        {route.bare ? (
          <Page />
        ) : (
          // Keyed by the path: every page gets a frame of its own, as if it rendered it itself.
          <AppLayout key={route.path} title={route.title}>
            <Suspense fallback={null}>
              <Page />
            </Suspense>
          </AppLayout>
        )}
      </Suspense>
    </Guard>
  );
}

/** Every path of the front end with its guard. */
export function AppRoutes() {
  return (
    <Routes>
      <Route path="/" element={<Redirect to="/login" />} />
      <Route path="/login" element={<LoginPage />} />
      <Route
        path="/login/waiting"
        element={
          <Suspense fallback={null}>
            <LoginWaiting />
          </Suspense>
        }
      />
      <Route element={<ProtectedRoute />}>
        {loadedRoutes.map((route) => (
          <Route key={route.path} path={route.path} element={<FramedPage route={route} />} />
        ))}
      </Route>
      <Route
        path="*"
        element={
          <Suspense fallback={null}>
            <ErrorPage />
          </Suspense>
        }
      />
    </Routes>
  );
}
