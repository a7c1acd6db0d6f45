import { useAuth } from "../../shell/auth/AuthContext";

const WRITERS = ["super_admin", "bendahara", "petugas_zakat"];

/** Whether the signed-in user may register and import payers and recipients. */
export function useCanManageDirectory(): boolean {
  const { user } = useAuth();
  return user !== null && WRITERS.includes(user.role);
}

export const IMPORT_CANCELLED = "Import dibatalkan";
