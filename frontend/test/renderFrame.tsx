// Renders one framed page (the frame around a stand-in content) with the root's providers on a
// memory history, for the tests of the frame's parts.
import { render } from "@testing-library/react";
import { QueryClientProvider } from "@tanstack/react-query";
import { createMemoryRouter, RouterProvider } from "react-router";
import { AuthProvider } from "../lib/auth/AuthContext";
import { AppLayout } from "../shell/layout/AppLayout";
import { createQueryClient } from "../lib/queryClient";
import { ThemeProvider } from "../shell/theme/ThemeProvider";

export function renderFrame(path: string, title = "Halaman Uji") {
  const router = createMemoryRouter(
    [
      {
        path: "*",
        element: (
          <AppLayout title={title}>
            <p>isi halaman</p>
          </AppLayout>
        ),
      },
    ],
    { initialEntries: [path] },
  );
  const view = render(
    <QueryClientProvider client={createQueryClient()}>
      <ThemeProvider>
        <AuthProvider>
          <RouterProvider router={router} />
        </AuthProvider>
      </ThemeProvider>
    </QueryClientProvider>,
  );
  return { ...view, router };
}
