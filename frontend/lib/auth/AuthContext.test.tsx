import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, render, screen, waitFor } from "@testing-library/react";
import { QueryClientProvider } from "@tanstack/react-query";
import { installFakeBridge, type FakeBridge } from "../../test/fakeBridge";
import { signedInStatus, signedOutStatus } from "../../test/renderApp";
import { UNAUTHORIZED_EVENT } from "../apiClient";
import { createQueryClient } from "../queryClient";
import { AuthProvider, useAuth } from "./AuthContext";

let auth!: ReturnType<typeof useAuth>;
function Probe() {
  auth = useAuth();
  return <p>{auth.loading ? "checking" : auth.user ? `in:${auth.user.name}` : "out"}</p>;
}

function mount() {
  const queryClient = createQueryClient();
  const view = render(
    <QueryClientProvider client={queryClient}>
      <AuthProvider>
        <Probe />
      </AuthProvider>
    </QueryClientProvider>,
  );
  return { ...view, queryClient };
}

type Settle = { resolve: (value: unknown) => void; reject: (reason: unknown) => void };

function sessionCommands(bridge: FakeBridge) {
  return bridge.calls.map((c) => c.cmd).filter((c) => !c.startsWith("plugin:"));
}

describe("AuthProvider start", () => {
  beforeEach(() => {
    vi.spyOn(console, "error").mockImplementation(() => {});
  });
  afterEach(() => vi.restoreAllMocks());

  it("restores a stored session without a token, after subscribing and starting the pulse", async () => {
    const bridge = installFakeBridge({ get_auth_status: () => signedInStatus(), start_app_pulse: () => null });
    mount();
    expect(screen.getByText("checking")).toBeInTheDocument();
    await screen.findByText("in:Ahmad");
    expect(auth.token).toBeNull();
    expect(sessionCommands(bridge)).toEqual(["start_app_pulse", "get_auth_status"]);
    expect(bridge.listenerCount("session-revoked")).toBe(1);
  });

  it.each([
    ["nobody signed in", signedOutStatus],
    ["authenticated without a user", { is_authenticated: true, user: null }],
  ])("ends signed out for %s", async (_, status) => {
    installFakeBridge({ get_auth_status: () => status });
    mount();
    await screen.findByText("out");
  });

  it("clears the stored session on a failed check, without a logout request", async () => {
    const bridge = installFakeBridge({
      get_auth_status: () => {
        throw "Couldn't connect to server";
      },
      clear_auth_data: () => null,
    });
    mount();
    await screen.findByText("out");
    expect(bridge.callsOf("clear_auth_data")).toHaveLength(1);
    expect(bridge.callsOf("api_request")).toHaveLength(0);
    expect(console.error).toHaveBeenCalledWith("Auth status check failed", "Couldn't connect to server");
  });

  it("still ends loading when clearing after a failed check fails too", async () => {
    installFakeBridge({
      get_auth_status: () => {
        throw "boom";
      },
      clear_auth_data: () => {
        throw "Database not found";
      },
    });
    mount();
    await screen.findByText("out");
  });

  // The check is about the session stored when it began; a sign-in made while it waited is newer.
  it.each([
    ["a signed-out answer", (settle: Settle) => settle.resolve(signedOutStatus)],
    ["a failure", (settle: Settle) => settle.reject("Couldn't connect to server")],
  ])("a sign-in made while the check waits outlives %s", async (_, answer) => {
    let settle!: Settle;
    const bridge = installFakeBridge({
      get_auth_status: () => new Promise((resolve, reject) => (settle = { resolve, reject })),
      set_auth_data: () => null,
      clear_auth_data: () => null,
    });
    mount();
    await waitFor(() => expect(settle).toBeDefined());
    const user = { id: "2", name: "Siti", email: "siti@masjid.id", role: "bendahara" };
    await act(() => auth.login("tok-1", user));
    await act(async () => answer(settle));
    await screen.findByText("in:Siti");
    expect(bridge.callsOf("clear_auth_data")).toHaveLength(0);
  });

  it("keeps going when the pulse cannot start", async () => {
    installFakeBridge({
      start_app_pulse: () => {
        throw "no pulse";
      },
      get_auth_status: () => signedInStatus(),
    });
    mount();
    await screen.findByText("in:Ahmad");
  });
});

describe("login and logout", () => {
  beforeEach(() => {
    vi.spyOn(console, "error").mockImplementation(() => {});
  });
  afterEach(() => vi.restoreAllMocks());

  it("login stores the session first, then sets token and user", async () => {
    const bridge = installFakeBridge({ get_auth_status: () => signedOutStatus, set_auth_data: () => null });
    mount();
    await screen.findByText("out");
    const user = { id: "2", name: "Siti", email: "siti@masjid.id", role: "bendahara" };
    await act(() => auth.login("tok-1", user));
    expect(bridge.callsOf("set_auth_data")).toEqual([{ token: "tok-1", user }]);
    expect(auth.token).toBe("tok-1");
    expect(screen.getByText("in:Siti")).toBeInTheDocument();
  });

  it("a refused login keeps the old state and hands the failure back", async () => {
    installFakeBridge({
      get_auth_status: () => signedOutStatus,
      set_auth_data: () => {
        throw "invalid args `token` for command `set_auth_data`: missing";
      },
    });
    mount();
    await screen.findByText("out");
    await expect(auth.login(undefined as unknown as string, undefined as never)).rejects.toMatch(/invalid args/);
    expect(screen.getByText("out")).toBeInTheDocument();
  });

  it("logout posts, clears the store and the cache, and signs out even when the server refuses", async () => {
    const bridge = installFakeBridge({
      get_auth_status: () => signedInStatus(),
      api_request: () => {
        throw "Unauthorized";
      },
      clear_auth_data: () => null,
    });
    const onUnauthorized = vi.fn();
    window.addEventListener(UNAUTHORIZED_EVENT, onUnauthorized);
    const { queryClient } = mount();
    await screen.findByText("in:Ahmad");
    queryClient.setQueryData(["kas"], { data: [] });
    await act(() => auth.logout());
    expect(bridge.callsOf("api_request")).toEqual([{ request: { method: "POST", path: "/auth/logout" } }]);
    expect(bridge.callsOf("clear_auth_data")).toHaveLength(1);
    expect(queryClient.getQueryData(["kas"])).toBeUndefined();
    expect(screen.getByText("out")).toBeInTheDocument();
    expect(onUnauthorized).not.toHaveBeenCalled();
    expect(console.error).toHaveBeenCalledWith("Logout failed", expect.anything());
    window.removeEventListener(UNAUTHORIZED_EVENT, onUnauthorized);
  });

  it("a failing clear leaves the user signed in and the cache alone", async () => {
    installFakeBridge({
      get_auth_status: () => signedInStatus(),
      api_request: () => null,
      clear_auth_data: () => {
        throw "disk full";
      },
    });
    const { queryClient } = mount();
    await screen.findByText("in:Ahmad");
    queryClient.setQueryData(["kas"], 1);
    await expect(auth.logout()).rejects.toBe("disk full");
    expect(queryClient.getQueryData(["kas"])).toBe(1);
    expect(screen.getByText("in:Ahmad")).toBeInTheDocument();
  });

  it.each([
    ["unauthorized-access", (_: FakeBridge) => window.dispatchEvent(new CustomEvent(UNAUTHORIZED_EVENT))],
    ["session-revoked", (b: FakeBridge) => b.emit("session-revoked")],
  ])("%s signs the user out", async (_, trigger) => {
    const bridge = installFakeBridge({
      get_auth_status: () => signedInStatus(),
      api_request: () => null,
      clear_auth_data: () => null,
    });
    mount();
    await screen.findByText("in:Ahmad");
    await waitFor(() => expect(bridge.listenerCount("session-revoked")).toBe(1));
    act(() => trigger(bridge));
    await screen.findByText("out");
    expect(bridge.callsOf("api_request")).toHaveLength(1);
  });

  it("releases both listeners on unmount", async () => {
    const bridge = installFakeBridge({ get_auth_status: () => signedInStatus(), api_request: () => null });
    const { unmount } = mount();
    await screen.findByText("in:Ahmad");
    unmount();
    await waitFor(() => expect(bridge.listenerCount("session-revoked")).toBe(0));
    window.dispatchEvent(new CustomEvent(UNAUTHORIZED_EVENT));
    expect(bridge.callsOf("api_request")).toHaveLength(0);
  });

  it("refuses use outside the provider", () => {
    expect(() => render(<Probe />)).toThrow("useAuth must be used within an AuthProvider");
  });
});
