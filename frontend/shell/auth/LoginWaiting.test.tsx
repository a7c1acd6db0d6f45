import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, screen } from "@testing-library/react";
import { installFakeBridge, type FakeBridge } from "../../test/fakeBridge";
import { renderApp, signedOutStatus } from "../../test/renderApp";
import { ringColor } from "./LoginWaiting";

const user = { id: "5", name: "Fatimah", email: "fatimah@masjid.id", role: "bendahara" };
const TOKEN = "ch-9";

let bridge: FakeBridge;

async function advance(ms: number) {
  await act(() => vi.advanceTimersByTimeAsync(ms));
}

async function open(options: { state?: unknown; finalize?: () => unknown; listener?: () => unknown } = {}) {
  const state = "state" in options ? options.state : { challengeToken: TOKEN };
  bridge = installFakeBridge({
    get_auth_status: () => signedOutStatus,
    get_sync_status: () => ({ pending: 0, failed: 0 }),
    start_challenge_listener: options.listener ?? (() => null),
    set_auth_data: () => null,
    api_request: (args) => {
      const req = args.request as { path: string };
      if (req.path.endsWith("/finalize")) return (options.finalize ?? (() => null))();
      return null;
    },
  });
  const app = renderApp({ pathname: "/login/waiting", state }, undefined, ["/login"]);
  await advance(0);
  return app;
}

function report(status: string, token = TOKEN) {
  act(() => bridge.emit("challenge-status-changed", { status, token }));
}

const finalizeCalls = () => bridge.callsOf("api_request").filter((a) => (a.request as { path: string }).path.endsWith("/finalize"));

describe("LoginWaiting", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.spyOn(console, "error").mockImplementation(() => {});
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it("without a token returns to /login at once, replacing the entry, and starts no poll", async () => {
    const { router } = await open({ state: null });
    expect(router.state.location.pathname).toBe("/login");
    expect(router.state.historyAction).toBe("REPLACE");
    expect(bridge.callsOf("start_challenge_listener")).toHaveLength(0);
  });

  it("starts the poll and counts 45 s down on the ring, green, then amber from 20, then red from 10", async () => {
    await open();
    expect(bridge.callsOf("start_challenge_listener")).toEqual([{ token: TOKEN }]);
    expect(screen.getByRole("heading", { name: "Menunggu Konfirmasi" })).toBeInTheDocument();
    const shown = () => {
      const n = screen.getByTestId("countdown-seconds");
      return [n.textContent, screen.getByTestId("countdown-arc").getAttribute("stroke"), n.style.color];
    };
    expect(shown()).toEqual(["45", "#22C55E", "rgb(34, 197, 94)"]);
    // The arc is full at the start and empties in step with the seconds.
    expect(Number(screen.getByTestId("countdown-arc").getAttribute("stroke-dashoffset"))).toBeCloseTo(0);
    await advance(24_000);
    expect(shown()[0]).toBe("21");
    expect(shown()[1]).toBe("#22C55E");
    await advance(1000);
    expect(shown()[1]).toBe("#F59E0B");
    await advance(9000);
    expect(shown().slice(0, 2)).toEqual(["11", "#F59E0B"]);
    await advance(1000);
    expect(shown().slice(0, 2)).toEqual(["10", "#EF4444"]);
    const circumference = 2 * Math.PI * 54;
    expect(Number(screen.getByTestId("countdown-arc").getAttribute("stroke-dashoffset"))).toBeCloseTo(
      circumference - (10 / 45) * circumference,
    );
  });

  it.each([
    [25, "#22C55E"],
    [21, "#22C55E"],
    [20, "#F59E0B"],
    [11, "#F59E0B"],
    [10, "#EF4444"],
    [0, "#EF4444"],
  ])("at %i s the ring is %s", (remaining, color) => {
    expect(ringColor(remaining)).toBe(color);
  });

  it("ignores reports for another challenge", async () => {
    await open();
    report("approved", "other");
    report("rejected", "other");
    expect(screen.getByRole("heading", { name: "Menunggu Konfirmasi" })).toBeInTheDocument();
  });

  it("expires by itself at 0 and is back on /login 3 s later as a new entry", async () => {
    const { router } = await open();
    await advance(45_000);
    expect(screen.getByRole("heading", { name: "Waktu Habis" })).toBeInTheDocument();
    await advance(2999);
    expect(router.state.location.pathname).toBe("/login/waiting");
    await advance(1);
    expect(router.state.location.pathname).toBe("/login");
    expect(router.state.historyAction).toBe("PUSH");
  });

  it.each([
    ["expired", "Waktu Habis"],
    ["rejected", "Login Ditolak"],
  ])("a reported %s shows its view, stays, and its button goes back to /login", async (status, heading) => {
    const { router } = await open();
    report(status);
    expect(screen.getByRole("heading", { name: heading })).toBeInTheDocument();
    await advance(60_000);
    expect(router.state.location.pathname).toBe("/login/waiting");
    fireEvent.click(screen.getByRole("button", { name: "Kembali ke Login" }));
    expect(router.state.location.pathname).toBe("/login");
    expect(router.state.historyAction).toBe("PUSH");
  });

  it("an unknown status shows nothing", async () => {
    const { container } = await open();
    report("cancelled");
    expect(container).toBeEmptyDOMElement();
  });

  it("after approved, finalizes 1.5 s later, signs in and ends on /dashboard replacing the entry", async () => {
    const { router } = await open({ finalize: () => ({ status: "success", data: { token: "tok-5", user } }) });
    report("approved");
    expect(screen.getByRole("heading", { name: "Login Berhasil!" })).toBeInTheDocument();
    await advance(1499);
    expect(finalizeCalls()).toHaveLength(0);
    await advance(1);
    expect(finalizeCalls()).toEqual([{ request: { method: "POST", path: `/auth/challenge/${TOKEN}/finalize` } }]);
    await advance(0);
    expect(bridge.callsOf("set_auth_data")).toEqual([{ token: "tok-5", user }]);
    expect(router.state.location.pathname).toBe("/dashboard");
    expect(router.state.historyAction).toBe("REPLACE");
    // The signed-in frame and the page are loaded on first use, outside the fake clock.
    vi.useRealTimers();
    expect(await screen.findByRole("heading", { name: "Dashboard" })).toBeInTheDocument();
  });

  it.each([
    ["a success without data", () => ({ status: "success", data: null })],
    ["another status", () => ({ status: "failed", data: { token: "t", user } })],
    [
      "a failed request",
      () => {
        throw "API Error (410 Gone): {}";
      },
    ],
  ])("%s ends on /login as a new entry without signing in", async (_, finalize) => {
    const { router } = await open({ finalize });
    report("approved");
    await advance(1500);
    await advance(0);
    expect(router.state.location.pathname).toBe("/login");
    expect(router.state.historyAction).toBe("PUSH");
    expect(bridge.callsOf("set_auth_data")).toHaveLength(0);
  });

  it("an approval in the 3 s after the local expiry still signs in, once, even when reported twice", async () => {
    const { router } = await open({ finalize: () => ({ status: "success", data: { token: "tok-5", user } }) });
    await advance(45_000);
    // Late enough that the finalize comes after the scheduled return would have left the page.
    await advance(2500);
    report("approved");
    report("approved");
    await advance(1500);
    await advance(0);
    expect(finalizeCalls()).toHaveLength(1);
    expect(router.state.location.pathname).toBe("/dashboard");
    await advance(5000);
    expect(router.state.location.pathname).toBe("/dashboard");
  });

  it("a poll that cannot start changes nothing: the page still expires", async () => {
    await open({
      listener: () => {
        throw "invalid args `token` for command `start_challenge_listener`";
      },
    });
    await advance(45_000);
    expect(screen.getByRole("heading", { name: "Waktu Habis" })).toBeInTheDocument();
  });
});
