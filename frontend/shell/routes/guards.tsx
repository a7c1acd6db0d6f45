import { useLayoutEffect, type ReactNode } from "react";
import { Outlet, useNavigate } from "react-router";
import { useAuth } from "../../lib/auth/AuthContext";
import type { UserRole } from "../../lib/auth/types";

/** The waiting screen of both guards; always light, whatever the theme. */
export function FullScreenLoader() {
  return (
    <div className="flex h-full min-h-full w-full flex-col items-center justify-center gap-3 bg-slate-50">
      <div className="h-8 w-8 animate-spin rounded-full border-4 border-emerald-500 border-t-transparent" />
      <p className="text-sm font-medium text-slate-500">Memuat...</p>
    </div>
  );
}

/**
 * Sends the window on to `to`, replacing the refused entry, in the commit that rendered it, so the
 * refused path is never drawn. The router's own redirect moves in the page's effects, after the
 * browser may have drawn a frame: right after a sign-in, the guard's empty page would show between
 * the sign-in form and the dashboard.
 */
export function Redirect({ to }: { to: string }) {
  const navigate = useNavigate();
  useLayoutEffect(() => {
    void navigate(to, { replace: true });
  }, [navigate, to]);
  return null;
}

export function RequireAuth({ children }: { children: ReactNode }) {
  const { user, loading } = useAuth();
  if (loading) return <FullScreenLoader />;
  if (!user) return <Redirect to="/login" />;
  return <>{children}</>;
}

export function RequireRole({ roles, children }: { roles: readonly UserRole[]; children: ReactNode }) {
  const { user, loading } = useAuth();
  if (loading) return <FullScreenLoader />;
  if (!user) return <Redirect to="/login" />;
  if (!(roles as readonly string[]).includes(user.role)) return <Redirect to="/dashboard" />;
  return <>{children}</>;
}

export function ProtectedRoute() {
  return (
    <RequireAuth>
      <Outlet />
    </RequireAuth>
  );
}
