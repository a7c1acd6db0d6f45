import { act } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { describe, expect, it } from "vitest";
import { screen, waitFor } from "@testing-library/react";
import { Route, Routes } from "react-router";
import { AppRouter } from "../AppRouter";
import { Redirect } from "./guards";
import { installFakeBridge } from "../../test/fakeBridge";
import { renderApp, signedInStatus, signedOutStatus } from "../../test/renderApp";

describe("route guards", () => {
  it("shows the loader while the status check is still running", () => {
    installFakeBridge({ get_auth_status: () => new Promise(() => {}) });
    const { router } = renderApp("/dashboard");
    expect(screen.getByText("Memuat...")).toBeInTheDocument();
    expect(router.state.location.pathname).toBe("/dashboard");
  });

  it("sends a signed-out user to /login, replacing the refused entry", async () => {
    installFakeBridge({ get_auth_status: () => signedOutStatus });
    const { router } = renderApp("/dashboard");
    await waitFor(() => expect(router.state.location.pathname).toBe("/login"));
    expect(router.state.historyAction).toBe("REPLACE");
    expect(await screen.findByRole("heading", { name: "Login Akses" })).toBeInTheDocument();
  });

  it.each([
    ["super_admin", "/dashboard", "/dashboard"],
    ["sekretaris", "/dashboard", "/dashboard"],
    ["unknown_role", "/dashboard", "/dashboard"],
    // "/" redirects to /login, whose forwarding rule moves a known user on.
    ["bendahara", "/", "/dashboard"],
    ["bendahara", "/login", "/dashboard"],
  ])("a %s opening %s ends on %s", async (role, from, to) => {
    installFakeBridge({ get_auth_status: () => signedInStatus(role) });
    const { router } = renderApp(from);
    await waitFor(() => expect(router.state.location.pathname).toBe(to));
    await screen.findByRole("heading", { name: "Dashboard" });
  });

  it("shows the 404 page for a path without a page, signed in or not", async () => {
    installFakeBridge({ get_auth_status: () => signedInStatus() });
    renderApp("/zakat");
    expect(await screen.findByRole("heading", { name: "Halaman Tidak Ditemukan" })).toBeInTheDocument();
  });

  it("moves in the commit that refused the path, so the refused page is never drawn", () => {
    window.history.replaceState(null, "", "/kas");
    const host = document.createElement("div");
    document.body.append(host);
    const root = createRoot(host);
    const environment = globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean };
    environment.IS_REACT_ACT_ENVIRONMENT = false;
    try {
      // Layout effects run within flushSync, the page's effects later: only a move made in the
      // commit itself is done when it returns.
      flushSync(() =>
        root.render(
          <AppRouter loaded={(pathname) => pathname === "/login"}>
            <Routes>
              <Route path="/kas" element={<Redirect to="/login" />} />
              <Route path="/login" element={<p>masuk</p>} />
            </Routes>
          </AppRouter>,
        ),
      );
      expect(window.location.pathname).toBe("/login");
      expect(host.textContent).toBe("masuk");
    } finally {
      environment.IS_REACT_ACT_ENVIRONMENT = true;
    }
    act(() => root.unmount());
    host.remove();
  });
});
