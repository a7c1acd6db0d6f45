import { describe, expect, it } from "vitest";
import { isAllowed, menuRoles, routeRoles, type GuardedPath } from "./access";

describe("access", () => {
  it.each(["super_admin", "bendahara", "sekretaris", "petugas_zakat"])(
    "every menu entry a %s sees leads to a page that role may open",
    (role) => {
      for (const [path, roles] of Object.entries(menuRoles)) {
        if (!isAllowed(roles, role) || !(path in routeRoles)) continue;
        expect(isAllowed(routeRoles[path as GuardedPath], role), path).toBe(true);
      }
    },
  );
});
