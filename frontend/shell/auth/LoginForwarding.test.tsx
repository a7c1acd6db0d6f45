import { flushSync } from "react-dom";
import { QueryClientProvider } from "@tanstack/react-query";
import { Route, Routes } from "react-router";
import { describe, expect, it } from "vitest";
import { createQueryClient } from "../../lib/queryClient";
import { AuthContext, type AuthContextValue } from "../../lib/auth/AuthContext";
import { withCommitRoot } from "../../test/commitRoot";
import { AppRouter } from "../AppRouter";
import { LoginPage } from "./LoginPage";

describe("the sign-in page's forwarding", () => {
  it("moves to /dashboard in the commit that set the user, before the form can be drawn again", () => {
    let auth: AuthContextValue = {
      user: null,
      token: null,
      loading: false,
      login: async () => {},
      logout: async () => {},
      showUser: () => {},
    };
    window.history.replaceState(null, "", "/login");
    const queryClient = createQueryClient();
    const app = () => (
      <QueryClientProvider client={queryClient}>
        <AuthContext.Provider value={auth}>
          <AppRouter loaded={() => true}>
            <Routes>
              <Route path="/login" element={<LoginPage />} />
              <Route path="/dashboard" element={<p>dasbor</p>} />
            </Routes>
          </AppRouter>
        </AuthContext.Provider>
      </QueryClientProvider>
    );
    withCommitRoot((root, host) => {
      flushSync(() => root.render(app()));
      expect(host.textContent).toContain("Login Akses");
      // Layout effects run within flushSync, the page's effects later: only a move made in the
      // commit itself is done when it returns.
      auth = { ...auth, user: { id: "3", name: "Umar", email: "umar@masjid.id", role: "bendahara" } };
      flushSync(() => root.render(app()));
      expect(window.location.pathname).toBe("/dashboard");
      expect(host.textContent).toBe("dasbor");
    });
  });
});
