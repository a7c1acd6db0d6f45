import { describe, expect, it } from "vitest";
import { render, screen, waitFor } from "@testing-library/react";
import { QueryClientProvider } from "@tanstack/react-query";
import { createMemoryRouter, RouterProvider } from "react-router";
import { installFakeBridge } from "../../test/fakeBridge";
import { signedInStatus } from "../../test/renderApp";
import { AuthProvider } from "../../lib/auth/AuthContext";
import { createQueryClient } from "../../lib/queryClient";
import { ADMIN_ROLES, FINANCE_ROLES, INVENTORY_ROLES, ZAKAT_ROLES } from "./AppRoutes";
import { ProtectedRoute, RoleRoute } from "./guards";

// The groups of the route table with a stand-in page each, since their pages come later.
function mount(role: string, path: string) {
  installFakeBridge({ get_auth_status: () => signedInStatus(role) });
  const page = (name: string) => ({ path: name, element: <p>page {name}</p> });
  const router = createMemoryRouter(
    [
      {
        element: <ProtectedRoute />,
        children: [
          page("/dashboard"),
          { element: <RoleRoute roles={ZAKAT_ROLES} />, children: [page("/agenda"), page("/tromol/input")] },
          { element: <RoleRoute roles={FINANCE_ROLES} />, children: [page("/kas")] },
          { element: <RoleRoute roles={INVENTORY_ROLES} />, children: [page("/inventaris")] },
          { element: <RoleRoute roles={ADMIN_ROLES} />, children: [page("/settings")] },
        ],
      },
    ],
    { initialEntries: [path] },
  );
  render(
    <QueryClientProvider client={createQueryClient()}>
      <AuthProvider>
        <RouterProvider router={router} />
      </AuthProvider>
    </QueryClientProvider>,
  );
  return router;
}

describe("role guard", () => {
  it.each([
    ["bendahara", "/settings", "/dashboard"],
    ["bendahara", "/kas", "/kas"],
    ["sekretaris", "/inventaris", "/inventaris"],
    ["sekretaris", "/agenda", "/dashboard"],
    ["sekretaris", "/kas", "/dashboard"],
    ["petugas_zakat", "/tromol/input", "/tromol/input"],
    ["petugas_zakat", "/kas", "/dashboard"],
    ["Super_Admin", "/settings", "/dashboard"],
    ["super_admin", "/settings", "/settings"],
  ])("a %s opening %s ends on %s", async (role, from, to) => {
    const router = mount(role, from);
    await screen.findByText(`page ${to}`);
    await waitFor(() => expect(router.state.location.pathname).toBe(to));
  });
});
