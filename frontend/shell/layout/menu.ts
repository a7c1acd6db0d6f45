// The sidebar's entries, as data; their roles live in lib/access.ts. A feature that brings a page adds
// its entry here; an entry whose path has no page shows all the same and leads to the not-found page.
import {
  CircleUser,
  Archive,
  Box,
  Calendar,
  FileText,
  LayoutDashboard,
  Settings,
  ShieldCheck,
  Wallet,
  type LucideIcon,
} from "lucide-react";
import { isAllowed, menuRoles, type Roles } from "../../lib/access";

export { isAllowed };
/** "all" admits every role, also one that is none of the four. */
export type MenuRoles = Roles;

export interface SubMenuItem {
  title: string;
  href: string;
  roles: MenuRoles;
}

export interface MenuItem {
  title: string;
  /** Absent on a group. */
  href?: string;
  icon: LucideIcon;
  roles: MenuRoles;
  /** Only on a group: the path prefix that makes it active. */
  basePath?: string;
  subMenus?: readonly SubMenuItem[];
}

// The roles of each entry come from the one access table, keyed by the entry's path.
const sub = (title: string, href: keyof typeof menuRoles): SubMenuItem => ({ title, href, roles: menuRoles[href] });
const entry = (title: string, href: keyof typeof menuRoles, icon: LucideIcon): MenuItem => ({ title, href, icon, roles: menuRoles[href] });

export const menuItems: readonly MenuItem[] = [
  entry("Dashboard", "/dashboard", LayoutDashboard),
  entry("Kas Masjid", "/kas", Wallet),
  entry("Inventaris", "/inventaris", Archive),
  entry("Agenda", "/agenda", Calendar),
  entry("Laporan", "/laporan", FileText),
  {
    title: "Zakat",
    icon: CircleUser,
    roles: menuRoles["/zakat"],
    basePath: "/zakat",
    subMenus: [
      sub("Muzakki", "/zakat/muzakki"),
      sub("Mustahiq", "/zakat/mustahiq"),
      sub("Penerimaan", "/zakat/penerimaan"),
      sub("Penyaluran", "/zakat/penyaluran"),
    ],
  },
  {
    title: "Tromol",
    icon: Box,
    roles: menuRoles["/tromol"],
    basePath: "/tromol",
    subMenus: [sub("Daftar Kotak", "/tromol"), sub("Riwayat", "/tromol/history")],
  },
];

export const bottomMenuItems: readonly MenuItem[] = [
  entry("Manajemen Pengguna", "/user-management", ShieldCheck),
  entry("Pengaturan", "/settings", Settings),
];

/** Exact, or a plain prefix test without a segment boundary ("/kas" is active on "/kasir"). */
export function isActive(path: string, current: string, exact = false): boolean {
  return exact ? current === path : current.startsWith(path);
}

/** The one sub-entry that must match exactly, so that it is not also active on its siblings. */
export function isSubMenuActive(href: string, current: string): boolean {
  return isActive(href, current, href === "/tromol");
}
