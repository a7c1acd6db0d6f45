import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge } from "../test/fakeBridge";
import { apiClient, UNAUTHORIZED_EVENT } from "./apiClient";

function watchUnauthorized() {
  const seen = vi.fn();
  window.addEventListener(UNAUTHORIZED_EVENT, seen);
  return { seen, stop: () => window.removeEventListener(UNAUTHORIZED_EVENT, seen) };
}

describe("apiClient", () => {
  let stop = () => {};
  afterEach(() => stop());

  it("answers the host's value as data with status 200, also a plain text body", async () => {
    installFakeBridge({ api_request: () => "not json but fine" });
    await expect(apiClient.get("/dashboard?range=7")).resolves.toEqual({ data: "not json but fine", status: 200 });
  });

  it("sends no body key without a body, and the body as given otherwise", async () => {
    const bridge = installFakeBridge({ api_request: () => null });
    await apiClient.get("/profile");
    await apiClient.post("/auth/logout");
    await apiClient.post("/auth/login", { email: "a@b.c", password: "x" });
    await apiClient.delete("/profile", { password: "x" });
    const sent = bridge.callsOf("api_request").map((a) => a.request);
    // Strict: a body key holding undefined would still be a body key.
    expect(sent).toStrictEqual([
      { method: "GET", path: "/profile" },
      { method: "POST", path: "/auth/logout" },
      { method: "POST", path: "/auth/login", body: { email: "a@b.c", password: "x" } },
      { method: "DELETE", path: "/profile", body: { password: "x" } },
    ]);
  });

  const failures: Array<{ name: string; method: "GET" | "POST"; path: string; reason: unknown; status: number; event: boolean }> = [
    { name: "Unauthorized raises the event", method: "GET", path: "/kas?page=1", reason: "Unauthorized", status: 401, event: true },
    {
      name: "a text holding 401 is 401 without the event",
      method: "GET",
      path: "/kas",
      reason: "API Error (401 Unauthorized): {}",
      status: 401,
      event: false,
    },
    {
      name: "a 403 is 500 without the event",
      method: "GET",
      path: "/kas",
      reason: "API Error (403 Forbidden): no",
      status: 500,
      event: false,
    },
    {
      name: "a transport error is 500",
      method: "POST",
      path: "/auth/login",
      reason: "Couldn't connect to server",
      status: 500,
      event: false,
    },
    {
      name: "the logout's own Unauthorized raises nothing",
      method: "POST",
      path: "/auth/logout",
      reason: "Unauthorized",
      status: 401,
      event: false,
    },
    { name: "a non-text rejection is 500", method: "GET", path: "/x", reason: { odd: true }, status: 500, event: false },
  ];
  it.each(failures)("$name", async ({ method, path, reason, status, event }) => {
    installFakeBridge({
      api_request: () => {
        throw reason;
      },
    });
    const w = watchUnauthorized();
    stop = w.stop;
    await expect(apiClient.request(method, path)).rejects.toEqual({ response: { data: reason, status } });
    expect(w.seen).toHaveBeenCalledTimes(event ? 1 : 0);
  });

  it("raises the event before the failure reaches the caller, once per request", async () => {
    installFakeBridge({
      api_request: () => {
        throw "Unauthorized";
      },
    });
    const w = watchUnauthorized();
    stop = w.stop;
    const order: string[] = [];
    window.addEventListener(UNAUTHORIZED_EVENT, () => order.push("event"), { once: true });
    await Promise.allSettled([apiClient.get("/a").catch(() => order.push("caught")), apiClient.get("/b")]);
    expect(order[0]).toBe("event");
    expect(w.seen).toHaveBeenCalledTimes(2);
  });
});
