import { describe, expect, it } from "vitest";
import { screen, waitFor } from "@testing-library/react";
import { installFakeBridge } from "../../test/fakeBridge";
import { renderApp, signedInStatus } from "../../test/renderApp";

const emptyList = { data: [], meta: { current_page: 1, last_page: 1, total: 0 } };

function open(path: string, role: string) {
  installFakeBridge({
    get_auth_status: () => signedInStatus(role),
    start_app_pulse: () => null,
    list_muzakki: () => emptyList,
  });
  return renderApp(path);
}

describe("the route table", () => {
  it("frames a feature's page with its declared title once the role may open it", async () => {
    const { router } = open("/zakat/muzakki", "petugas_zakat");
    expect(await screen.findByRole("heading", { name: "Data Muzakki" })).toBeInTheDocument();
    expect(screen.getByText("Pengelola Muzakki")).toBeInTheDocument();
    expect(router.state.location.pathname).toBe("/zakat/muzakki");
  });

  it("sends a role the access table does not list to the dashboard, replacing the entry", async () => {
    const { router } = open("/zakat/muzakki", "sekretaris");
    await waitFor(() => expect(router.state.location.pathname).toBe("/dashboard"));
    expect(router.state.historyAction).toBe("REPLACE");
    expect(screen.queryByRole("heading", { name: "Data Muzakki" })).toBeNull();
  });
});
