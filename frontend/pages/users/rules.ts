// What the staff page decides without React.
import type { User } from "../../lib/auth/types";

export interface StaffForm {
  name: string;
  email: string;
  password: string;
  password_confirmation: string;
  role: string;
  seckey: string;
}

export const EMPTY_STAFF_FORM: StaffForm = {
  name: "",
  email: "",
  password: "",
  password_confirmation: "",
  role: "petugas_zakat",
  seckey: "",
};

/** The roles the form offers; a super administrator is never made from the page. */
export const STAFF_ROLES = [
  { value: "petugas_zakat", label: "Petugas Zakat" },
  { value: "bendahara", label: "Bendahara" },
  { value: "sekretaris", label: "Sekretaris" },
];

/** The committed search over name and e-mail address, both sides lower-cased; rows keep their order. */
export function filterStaff(users: readonly User[], search: string): User[] {
  const term = search.toLowerCase();
  if (!term) return [...users];
  return users.filter((u) => u.name.toLowerCase().includes(term) || u.email.toLowerCase().includes(term));
}

/** Neither the own account nor any super administrator can be removed from the page. */
export function canRemove(row: User, ownId: string | undefined): boolean {
  return row.id !== ownId && row.role !== "super_admin";
}

/** The badge text: the first "_" becomes a space, in capitals. */
export function roleBadgeText(role: string): string {
  return role.replace("_", " ").toUpperCase();
}

export function roleBadgeClass(role: string): string {
  switch (role) {
    case "super_admin":
      return "bg-purple-50 text-purple-700 ring-purple-200 dark:bg-purple-500/10 dark:text-purple-300";
    case "bendahara":
      return "bg-blue-50 text-blue-700 ring-blue-200 dark:bg-blue-500/10 dark:text-blue-300";
    case "sekretaris":
      return "bg-amber-50 text-amber-700 ring-amber-200 dark:bg-amber-500/10 dark:text-amber-300";
    default:
      return "bg-emerald-50 text-emerald-700 ring-emerald-200 dark:bg-emerald-500/10 dark:text-emerald-300";
  }
}

/** The path of one account: the id is always exactly one path segment. */
export function userPath(id: string): string {
  return `/users/${encodeURIComponent(id)}`;
}

/** The list answer as rows; anything but a list of users is no rows. */
export function staffRows(answer: unknown): User[] {
  return Array.isArray(answer) ? (answer.filter((u) => typeof u === "object" && u !== null) as User[]) : [];
}
