import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { QueryClientProvider } from "@tanstack/react-query";
import { installFakeBridge } from "../../test/fakeBridge";
import { signedInStatus, signedOutStatus } from "../../test/renderApp";
import { AuthProvider, useAuth } from "../../lib/auth/AuthContext";
import { createQueryClient } from "../../lib/queryClient";
import { CLOSE_QUESTION, TitleBar } from "./TitleBar";

// Shows when the start-up check has answered, so a test presses Close in a settled state.
function AuthState() {
  const { loading, user } = useAuth();
  return <p>{loading ? "checking" : user ? "signed in" : "signed out"}</p>;
}

function mount(status: unknown, close: () => unknown = () => null) {
  const bridge = installFakeBridge({ get_auth_status: () => status, "plugin:window|close": close });
  render(
    <QueryClientProvider client={createQueryClient()}>
      <AuthProvider>
        <TitleBar />
        <AuthState />
      </AuthProvider>
    </QueryClientProvider>,
  );
  return bridge;
}

describe("TitleBar", () => {
  beforeEach(() => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(window, "alert").mockImplementation(() => {});
  });
  afterEach(() => vi.restoreAllMocks());

  it("closes at once while signed out", async () => {
    const bridge = mount(signedOutStatus);
    await screen.findByText("signed out");
    await userEvent.click(screen.getByTitle("Close"));
    expect(bridge.callsOf("plugin:window|close")).toEqual([{ label: "main" }]);
    expect(screen.queryByText("Tutup Aplikasi?")).toBeNull();
  });

  it("asks first while signed in: Batal closes nothing, Konfirmasi closes the window", async () => {
    const bridge = mount(signedInStatus());
    await screen.findByText("signed in");
    await userEvent.click(screen.getByTitle("Close"));
    expect(await screen.findByText("Tutup Aplikasi?")).toBeInTheDocument();
    expect(screen.getByText(CLOSE_QUESTION)).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Batal" }));
    await waitFor(() => expect(screen.queryByText("Tutup Aplikasi?")).toBeNull());
    expect(bridge.callsOf("plugin:window|close")).toHaveLength(0);

    await userEvent.click(screen.getByTitle("Close"));
    await userEvent.click(await screen.findByRole("button", { name: "Konfirmasi" }));
    expect(bridge.callsOf("plugin:window|close")).toEqual([{ label: "main" }]);
  });

  it("a refused close shows the alert and keeps the question open", async () => {
    mount(signedInStatus(), () => {
      throw "Command plugin:window|close not allowed by ACL";
    });
    await screen.findByText("signed in");
    await userEvent.click(screen.getByTitle("Close"));
    await userEvent.click(await screen.findByRole("button", { name: "Konfirmasi" }));
    await waitFor(() => expect(window.alert).toHaveBeenCalledWith("Error menutup window: Command plugin:window|close not allowed by ACL"));
    expect(screen.getByText("Tutup Aplikasi?")).toBeInTheDocument();
  });

  it("a double press on the empty middle toggles maximize; the window buttons are no drag region", async () => {
    const bridge = mount(signedOutStatus);
    await screen.findByText("signed out");
    const middle = screen.getByTestId("drag-middle");
    fireEvent.mouseDown(middle, { button: 0, detail: 1 });
    fireEvent.mouseDown(middle, { button: 0, detail: 2 });
    fireEvent.mouseDown(screen.getByTitle("Maximize"), { button: 0, detail: 2 });
    await userEvent.click(screen.getByTitle("Maximize"));
    await userEvent.click(screen.getByTitle("Minimize"));
    const windowCalls = bridge.calls.map((c) => c.cmd).filter((c) => c.startsWith("plugin:window|"));
    expect(windowCalls).toEqual([
      "plugin:window|start_dragging",
      "plugin:window|internal_toggle_maximize",
      "plugin:window|toggle_maximize",
      "plugin:window|minimize",
    ]);
  });
});
