// The sidebar's entries, as data. A feature that brings a page adds its entry here; an entry whose
// page does not exist yet still shows and leads to the not-found page.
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
import type { UserRole } from "../auth/types";

/** "all" admits every role, also one that is none of the four. */
export type MenuRoles = readonly (UserRole | "all")[];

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

const TREASURY: readonly UserRole[] = ["super_admin", "bendahara"];
const ZAKAT: readonly UserRole[] = ["super_admin", "bendahara", "petugas_zakat"];

export const menuItems: readonly MenuItem[] = [
  { title: "Dashboard", href: "/dashboard", icon: LayoutDashboard, roles: ["all"] },
  { title: "Kas Masjid", href: "/kas", icon: Wallet, roles: TREASURY },
  { title: "Inventaris", href: "/inventaris", icon: Archive, roles: ["super_admin", "sekretaris"] },
  { title: "Agenda", href: "/agenda", icon: Calendar, roles: ["super_admin", "bendahara", "petugas_zakat"] },
  { title: "Laporan", href: "/laporan", icon: FileText, roles: TREASURY },
  {
    title: "Zakat",
    icon: CircleUser,
    roles: ZAKAT,
    basePath: "/zakat",
    subMenus: [
      { title: "Muzakki", href: "/zakat/muzakki", roles: ZAKAT },
      { title: "Mustahiq", href: "/zakat/mustahiq", roles: ZAKAT },
      { title: "Penerimaan", href: "/zakat/penerimaan", roles: ZAKAT },
      { title: "Penyaluran", href: "/zakat/penyaluran", roles: ZAKAT },
    ],
  },
  {
    title: "Tromol",
    icon: Box,
    roles: TREASURY,
    basePath: "/tromol",
    subMenus: [
      { title: "Daftar Kotak", href: "/tromol", roles: TREASURY },
      { title: "Riwayat", href: "/tromol/history", roles: TREASURY },
    ],
  },
];

export const bottomMenuItems: readonly MenuItem[] = [
  { title: "Manajemen Pengguna", href: "/user-management", icon: ShieldCheck, roles: ["super_admin"] },
  { title: "Pengaturan", href: "/settings", icon: Settings, roles: ["super_admin"] },
];

export function isAllowed(roles: MenuRoles, role: string): boolean {
  return roles.some((r) => r === "all" || r === role);
}

/** Exact, or a plain prefix test without a segment boundary ("/kas" is active on "/kasir"). */
export function isActive(path: string, current: string, exact = false): boolean {
  return exact ? current === path : current.startsWith(path);
}

/** The one sub-entry that must match exactly, so that it is not also active on its siblings. */
export function isSubMenuActive(href: string, current: string): boolean {
  return isActive(href, current, href === "/tromol");
}
