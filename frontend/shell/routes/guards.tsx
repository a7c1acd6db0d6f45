import type { ReactNode } from "react";
import { Navigate, Outlet } from "react-router";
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

export function RequireAuth({ children }: { children: ReactNode }) {
  const { user, loading } = useAuth();
  if (loading) return <FullScreenLoader />;
  if (!user) return <Navigate to="/login" replace />;
  return <>{children}</>;
}

export function RequireRole({ roles, children }: { roles: readonly UserRole[]; children: ReactNode }) {
  const { user, loading } = useAuth();
  if (loading) return <FullScreenLoader />;
  if (!user) return <Navigate to="/login" replace />;
  if (!(roles as readonly string[]).includes(user.role)) return <Navigate to="/dashboard" replace />;
  return <>{children}</>;
}

export function ProtectedRoute() {
  return (
    <RequireAuth>
      <Outlet />
    </RequireAuth>
  );
}

export function RoleRoute({ roles }: { roles: readonly UserRole[] }) {
  return (
    <RequireRole roles={roles}>
      <Outlet />
    </RequireRole>
  );
}
