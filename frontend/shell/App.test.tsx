import { describe, expect, it } from "vitest";
import { act, render, screen, waitFor } from "@testing-library/react";
import { installFakeBridge } from "../test/fakeBridge";
import { signedOutStatus } from "../test/renderApp";
import { App } from "./App";

describe("App", () => {
  it("starts at / and lands on the sign-in page under the title bar, with the offline banner following the host", async () => {
    window.history.replaceState(null, "", "/");
    const bridge = installFakeBridge({ get_auth_status: () => signedOutStatus, start_app_pulse: () => null });
    render(<App />);
    expect(await screen.findByRole("heading", { name: "Login Akses" })).toBeInTheDocument();
    expect(window.location.pathname).toBe("/login");
    expect(screen.getByTitle("Close")).toBeInTheDocument();
    expect(bridge.callsOf("start_app_pulse")).toHaveLength(1);

    await waitFor(() => expect(bridge.listenerCount("network-status")).toBe(1));
    act(() => bridge.emit("network-status", "offline"));
    expect(screen.getByRole("alert")).toHaveTextContent("Koneksi Terputus. Akses sistem dibatasi.");
    act(() => bridge.emit("network-status", "online"));
    expect(screen.queryByRole("alert")).toBeNull();
  });
});
