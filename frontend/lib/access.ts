// Who may open what: the roles of every guarded route and of every menu entry, in one place. The
// route table guards each page with `routeRoles`, the sidebar filters its entries with `menuRoles`,
// and a page may read them to decide what it offers.
import type { UserRole } from "./auth/types";

/** "all" admits every signed-in user, also one whose role is none of the four. */
export type Roles = readonly (UserRole | "all")[];

export const EVERY_ROLE: Roles = ["all"];
export const ZAKAT_ROLES: readonly UserRole[] = ["super_admin", "bendahara", "petugas_zakat"];
export const FINANCE_ROLES: readonly UserRole[] = ["super_admin", "bendahara"];
export const INVENTORY_ROLES: readonly UserRole[] = ["super_admin", "sekretaris"];
export const ADMIN_ROLES: readonly UserRole[] = ["super_admin"];

/** Every guarded path; a page's route must be listed here to exist. */
export const routeRoles = {
  "/dashboard": EVERY_ROLE,
  "/profile": EVERY_ROLE,
  "/zakat/muzakki": ZAKAT_ROLES,
  "/zakat/mustahiq": ZAKAT_ROLES,
  "/zakat/penerimaan": ZAKAT_ROLES,
  "/zakat/penyaluran": ZAKAT_ROLES,
  "/agenda": ZAKAT_ROLES,
  "/tromol": ZAKAT_ROLES,
  "/tromol/history": ZAKAT_ROLES,
  "/tromol/input": ZAKAT_ROLES,
  "/kas": FINANCE_ROLES,
  "/laporan": FINANCE_ROLES,
  "/inventaris": INVENTORY_ROLES,
  "/settings": ADMIN_ROLES,
  "/user-management": ADMIN_ROLES,
} as const satisfies Record<string, Roles>;

export type GuardedPath = keyof typeof routeRoles;

/**
 * The sidebar's entries by their path (a group by its base path). They mostly match their route;
 * the charity-box group is shown to the treasury only, although the zakat officers may open its pages.
 */
export const menuRoles = {
  "/dashboard": EVERY_ROLE,
  "/kas": FINANCE_ROLES,
  "/inventaris": INVENTORY_ROLES,
  "/agenda": ZAKAT_ROLES,
  "/laporan": FINANCE_ROLES,
  "/zakat": ZAKAT_ROLES,
  "/zakat/muzakki": ZAKAT_ROLES,
  "/zakat/mustahiq": ZAKAT_ROLES,
  "/zakat/penerimaan": ZAKAT_ROLES,
  "/zakat/penyaluran": ZAKAT_ROLES,
  "/tromol": FINANCE_ROLES,
  "/tromol/history": FINANCE_ROLES,
  "/user-management": ADMIN_ROLES,
  "/settings": ADMIN_ROLES,
} as const satisfies Record<string, Roles>;

export type MenuPath = keyof typeof menuRoles;

export function isAllowed(roles: Roles, role: string): boolean {
  return roles.some((r) => r === "all" || r === role);
}

/** Whether a role may open a guarded path. */
export function mayOpen(path: GuardedPath, role: string | null | undefined): boolean {
  return role != null && isAllowed(routeRoles[path], role);
}
