import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { installFakeBridge, type FakeBridge } from "../../test/fakeBridge";
import { ChallengeHost } from "./ChallengeHost";

const NOW = Date.UTC(2025, 0, 6, 8, 0, 0);
const nowSeconds = NOW / 1000;

let bridge: FakeBridge;

async function advance(ms: number) {
  await act(() => vi.advanceTimersByTimeAsync(ms));
}

async function mount(userId = "7", api: (args: Record<string, unknown>) => unknown = () => null) {
  bridge = installFakeBridge({ api_request: api });
  const view = render(<ChallengeHost userId={userId} />);
  await advance(0);
  return view;
}

function send(challenge: Record<string, unknown>) {
  act(() => bridge.emit("incoming-challenge", challenge));
}

const seconds = () => screen.getByTestId("challenge-seconds").textContent;
const posts = () => bridge.callsOf("api_request").map((a) => (a.request as { path: string }).path);
const click = (name: string) => fireEvent.click(screen.getByRole("button", { name }));

describe("ChallengeHost", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(NOW);
    vi.spyOn(console, "error").mockImplementation(() => {});
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it("counts down from the challenge's own expiry and closes itself at 0 without a request", async () => {
    await mount();
    send({ token: "ch-1", expires_at: nowSeconds + 30.7 });
    expect(screen.getByRole("heading", { name: "Ada yang mencoba masuk!" })).toBeInTheDocument();
    expect(screen.getByText("Bukan Anda? Segera tolak dan ganti password.")).toBeInTheDocument();
    expect(seconds()).toBe("30");
    await advance(1000);
    expect(seconds()).toBe("29");
    await advance(28_000);
    expect(seconds()).toBe("1");
    await advance(1000);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(posts()).toEqual([]);
  });

  it.each([
    ["an expiry in the past", nowSeconds - 5],
    ["no expiry", undefined],
    ["an expiry that is no number", "2025-01-06T08:01:00Z"],
  ])("%s counts from 45", async (_, expires_at) => {
    await mount();
    send({ token: "ch-1", expires_at });
    expect(seconds()).toBe("45");
  });

  it("Tolak rejects at once, shows the notice for 3 s, and keeps that token hidden on this page", async () => {
    await mount();
    send({ token: "ch/1", expires_at: nowSeconds + 40 });
    click("Tolak");
    await advance(0);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(posts()).toEqual(["/auth/challenge/ch%2F1/reject"]);
    expect(screen.getByRole("status")).toHaveTextContent("✕ Permintaan login telah ditolak");

    send({ token: "ch/1", expires_at: nowSeconds + 40 });
    expect(screen.queryByRole("dialog")).toBeNull();
    await advance(2999);
    expect(screen.getByRole("status")).toBeInTheDocument();
    await advance(1);
    expect(screen.queryByRole("status")).toBeNull();

    send({ token: "ch-2", expires_at: nowSeconds + 40 });
    expect(screen.getByRole("dialog")).toBeInTheDocument();
  });

  it("a rejected token shows again on another page", async () => {
    const first = await mount();
    send({ token: "ch-1" });
    click("Tolak");
    await advance(0);
    // The next page mounts its own frame on the same bridge.
    first.unmount();
    render(<ChallengeHost userId="7" />);
    await advance(0);
    send({ token: "ch-1" });
    expect(screen.getByRole("dialog")).toBeInTheDocument();
  });

  it("a failed reject is only logged; the notice still shows", async () => {
    await mount("7", () => {
      throw "API Error (500 Internal Server Error): boom";
    });
    send({ token: "ch-1" });
    click("Tolak");
    await advance(0);
    expect(console.error).toHaveBeenCalledWith("Failed to reject challenge:", expect.anything());
    expect(screen.getByRole("status")).toHaveTextContent("Permintaan login telah ditolak");
  });

  it("approving goes through the confirmation and leaves 2 s after 'Ya, Izinkan'; Batal goes back with the clock running", async () => {
    await mount();
    send({ token: "ch-1", expires_at: nowSeconds + 40 });
    click("Izinkan");
    expect(screen.getByRole("heading", { name: "Konfirmasi" })).toBeInTheDocument();
    await advance(3000);
    click("Batal");
    expect(seconds()).toBe("37");

    click("Izinkan");
    click("Ya, Izinkan");
    expect(screen.getByText("Sesi Anda Berakhir")).toBeInTheDocument();
    await advance(1999);
    expect(posts()).toEqual([]);
    await advance(1);
    expect(posts()).toEqual(["/auth/challenge/ch-1/approve"]);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("an approval is still sent when the countdown ends on the leaving screen", async () => {
    await mount();
    send({ token: "ch-1", expires_at: nowSeconds + 1 });
    click("Izinkan");
    click("Ya, Izinkan");
    await advance(1000);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(posts()).toEqual([]);
    await advance(1000);
    expect(posts()).toEqual(["/auth/challenge/ch-1/approve"]);
  });

  it("a repeat keeps the countdown and the step; a newer challenge restarts the countdown and keeps the step", async () => {
    await mount();
    send({ token: "ch-1", expires_at: nowSeconds + 40 });
    click("Izinkan");
    await advance(5000);
    send({ token: "ch-1", expires_at: nowSeconds + 40 });
    expect(screen.getByRole("heading", { name: "Konfirmasi" })).toBeInTheDocument();
    click("Batal");
    expect(seconds()).toBe("35");

    click("Izinkan");
    send({ token: "ch-2", expires_at: nowSeconds + 5 + 20 });
    click("Batal");
    expect(seconds()).toBe("20");
  });

  it("after an expired countdown the next report of the same challenge opens it again", async () => {
    await mount();
    send({ token: "ch-1", expires_at: nowSeconds + 1 });
    await advance(1000);
    expect(screen.queryByRole("dialog")).toBeNull();
    send({ token: "ch-1", expires_at: nowSeconds + 1 });
    expect(seconds()).toBe("45");
  });

  it("listens to nothing without a user id", async () => {
    await mount("");
    expect(bridge.listenerCount("incoming-challenge")).toBe(0);
  });
});
