// The sidebar's main menu. Each group lists its entries with the roles that see them.
import { CircleUser, type LucideIcon } from "lucide-react";
import type { UserRole } from "../auth/types";

export type MenuRoles = readonly UserRole[] | "all";

export interface SubMenuItem {
  title: string;
  href: string;
  roles: MenuRoles;
}

export interface MenuItem {
  title: string;
  href?: string;
  icon: LucideIcon;
  roles: MenuRoles;
  basePath?: string;
  subMenus?: SubMenuItem[];
}

const ZAKAT: readonly UserRole[] = ["super_admin", "bendahara", "petugas_zakat"];

export const zakatMenu: MenuItem = {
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
};

export const menuItems: MenuItem[] = [
  // "Dashboard", "Kas Masjid", "Inventaris", "Agenda", "Laporan" stand before the Zakat group.
  zakatMenu,
  // "Tromol" follows it.
];
