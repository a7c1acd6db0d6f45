export type UserRole = "super_admin" | "bendahara" | "sekretaris" | "petugas_zakat";

export interface User {
  id: string;
  name: string;
  email: string;
  /** One of the UserRole values as a rule; a stored session may hold any text. */
  role: string;
}

export interface AuthStatus {
  is_authenticated: boolean;
  user: User | null;
}
