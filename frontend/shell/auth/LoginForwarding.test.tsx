import { act } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { QueryClientProvider } from "@tanstack/react-query";
import { Route, Routes } from "react-router";
import { describe, expect, it, vi } from "vitest";
import { createQueryClient } from "../../lib/queryClient";
import type { AuthContextValue } from "../../lib/auth/AuthContext";
import { AppRouter } from "../AppRouter";
import { LoginPage } from "./LoginPage";

const auth = vi.hoisted(() => ({ current: null as unknown as AuthContextValue }));
vi.mock("../../lib/auth/AuthContext", () => ({ useAuth: () => auth.current }));

describe("the sign-in page's forwarding", () => {
  it("moves to /dashboard in the commit that set the user, before the form can be drawn again", () => {
    auth.current = {
      user: null,
      token: null,
      loading: false,
      login: async () => {},
      logout: async () => {},
      showUser: () => {},
    };
    window.history.replaceState(null, "", "/login");
    const host = document.createElement("div");
    document.body.append(host);
    const root = createRoot(host);
    const queryClient = createQueryClient();
    const app = () => (
      <QueryClientProvider client={queryClient}>
        <AppRouter loaded={() => true}>
          <Routes>
            <Route path="/login" element={<LoginPage />} />
            <Route path="/dashboard" element={<p>dasbor</p>} />
          </Routes>
        </AppRouter>
      </QueryClientProvider>
    );
    const environment = globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean };
    environment.IS_REACT_ACT_ENVIRONMENT = false;
    try {
      flushSync(() => root.render(app()));
      expect(host.textContent).toContain("Login Akses");
      // Layout effects run within flushSync, the page's effects later: only a move made in the
      // commit itself is done when it returns.
      auth.current = { ...auth.current, user: { id: "3", name: "Umar", email: "umar@masjid.id", role: "bendahara" } };
      flushSync(() => root.render(app()));
      expect(window.location.pathname).toBe("/dashboard");
      expect(host.textContent).toBe("dasbor");
    } finally {
      environment.IS_REACT_ACT_ENVIRONMENT = true;
    }
    act(() => root.unmount());
    host.remove();
  });
});
