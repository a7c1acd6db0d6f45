import { useAuth } from "../../../lib/auth/AuthContext";
import { isAllowed, ZAKAT_ROLES } from "../../../lib/access";

/** Whether the signed-in user may register and import payers and recipients. */
export function useCanManageDirectory(): boolean {
  const { user } = useAuth();
  return user !== null && isAllowed(ZAKAT_ROLES, user.role);
}

export const IMPORT_CANCELLED = "Import dibatalkan";
