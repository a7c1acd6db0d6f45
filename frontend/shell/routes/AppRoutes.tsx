import type { ReactElement } from "react";
import { Navigate, Route, Routes } from "react-router";
import { LoginPage } from "../auth/LoginPage";
import { LoginWaiting } from "../auth/LoginWaiting";
import type { UserRole } from "../auth/types";
import { ErrorPage } from "../ErrorPage";
import { DashboardPage, ProfilePage, UserManagementPage } from "../../pages/records";
import { MuzakkiPage, MustahiqPage, ZakatDistributionsPage, ZakatReceiptsPage } from "../../pages/zakat";
import { ProtectedRoute, RoleRoute } from "./guards";

export const ZAKAT_ROLES: readonly UserRole[] = ["super_admin", "bendahara", "petugas_zakat"];
export const FINANCE_ROLES: readonly UserRole[] = ["super_admin", "bendahara"];
export const INVENTORY_ROLES: readonly UserRole[] = ["super_admin", "sekretaris"];
export const ADMIN_ROLES: readonly UserRole[] = ["super_admin"];

interface PageRoute {
  path: string;
  element: ReactElement;
}

// The guarded pages, group by group. A feature adds its page to its group here; a group left
// empty still guards nothing and costs nothing.
const signedIn: PageRoute[] = [
  { path: "/dashboard", element: <DashboardPage /> },
  { path: "/profile", element: <ProfilePage /> },
];
const zakatGroup: PageRoute[] = [
  // "/agenda"
  { path: "/zakat/muzakki", element: <MuzakkiPage /> },
  { path: "/zakat/mustahiq", element: <MustahiqPage /> },
  { path: "/zakat/penerimaan", element: <ZakatReceiptsPage /> },
  { path: "/zakat/penyaluran", element: <ZakatDistributionsPage /> },
  // "/tromol", "/tromol/history", "/tromol/input"
];
const financeGroup: PageRoute[] = [
  // "/kas", "/laporan"
];
const inventoryGroup: PageRoute[] = [
  // "/inventaris"
];
const adminGroup: PageRoute[] = [
  // "/settings"
  { path: "/user-management", element: <UserManagementPage /> },
];

function pages(list: PageRoute[]) {
  return list.map((r) => <Route key={r.path} path={r.path} element={r.element} />);
}

/** Every path of the front end with its guard. */
export function AppRoutes() {
  return (
    <Routes>
      <Route path="/" element={<Navigate to="/login" replace />} />
      <Route path="/login" element={<LoginPage />} />
      <Route path="/login/waiting" element={<LoginWaiting />} />
      <Route element={<ProtectedRoute />}>
        {pages(signedIn)}
        <Route element={<RoleRoute roles={ZAKAT_ROLES} />}>{pages(zakatGroup)}</Route>
        <Route element={<RoleRoute roles={FINANCE_ROLES} />}>{pages(financeGroup)}</Route>
        <Route element={<RoleRoute roles={INVENTORY_ROLES} />}>{pages(inventoryGroup)}</Route>
        <Route element={<RoleRoute roles={ADMIN_ROLES} />}>{pages(adminGroup)}</Route>
      </Route>
      <Route path="*" element={<ErrorPage />} />
    </Routes>
  );
}
