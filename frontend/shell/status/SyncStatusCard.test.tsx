import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, render, screen, waitFor } from "@testing-library/react";
import { installFakeBridge } from "../../test/fakeBridge";
import { SyncStatusCard } from "./SyncStatusCard";
import { SYNC_REFRESH_MS } from "./useSyncStatus";

async function mount(reply: () => unknown) {
  const bridge = installFakeBridge({ get_sync_status: reply });
  render(<SyncStatusCard />);
  await waitFor(() => {
    expect(bridge.listenerCount("network-status")).toBe(2);
    expect(bridge.listenerCount("sync-status-changed")).toBe(1);
  });
  return bridge;
}

function rows(): string[] {
  const card = screen.queryByRole("region", { name: "Status Sinkronisasi" });
  if (!card) return [];
  return Array.from(card.children).map((row) => row.textContent ?? "");
}

const dot = () => screen.getByTestId("sync-dot").getAttribute("data-online");

describe("SyncStatusCard", () => {
  beforeEach(() => {
    vi.spyOn(console, "error").mockImplementation(() => {});
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it.each([
    { name: "online with nothing queued", counts: { pending: 0, failed: 0 }, offline: false, rows: [] },
    {
      name: "offline with nothing queued",
      counts: { pending: 0, failed: 0 },
      offline: true,
      rows: ["Status Sinkronisasi", "Mode Offline Aktif"],
    },
    {
      name: "3 waiting and 1 failed while online",
      counts: { pending: 3, failed: 1 },
      offline: false,
      rows: ["Status Sinkronisasi", "Menunggu3", "Gagal1"],
    },
    {
      name: "2 waiting while offline",
      counts: { pending: 2, failed: 0 },
      offline: true,
      rows: ["Status Sinkronisasi", "Menunggu2", "Mode Offline Aktif"],
    },
  ])("$name", async ({ counts, offline, rows: expected }) => {
    const bridge = await mount(() => counts);
    if (offline) act(() => bridge.emit("network-status", "offline"));
    await waitFor(() => expect(rows()).toEqual(expected));
    if (expected.length === 0) return;
    expect(dot()).toBe(String(!offline));
    if (counts.pending > 0) {
      // The icon turns only while the queue can actually move.
      const icon = expect(screen.getByTestId("sync-pending-icon"));
      if (offline) icon.not.toHaveClass("animate-spin");
      else icon.toHaveClass("animate-spin");
    }
  });

  it('counts any payload but exactly "online" as offline, and hides again when all is clear', async () => {
    const bridge = await mount(() => ({ pending: 0, failed: 0 }));
    act(() => bridge.emit("network-status", "Online"));
    expect(await screen.findByText("Mode Offline Aktif")).toBeInTheDocument();
    act(() => bridge.emit("network-status", "online"));
    await waitFor(() => expect(rows()).toEqual([]));
  });

  it("refreshes on a queue report and on a network report, and keeps the last counts on failure", async () => {
    let answer: () => unknown = () => ({ pending: 1, failed: 0 });
    const bridge = await mount(() => answer());
    await screen.findByText("Menunggu");

    answer = () => ({ pending: 0, failed: 2 });
    act(() => bridge.emit("sync-status-changed", "failed"));
    await waitFor(() => expect(rows()).toEqual(["Status Sinkronisasi", "Gagal2"]));

    answer = () => {
      throw "Database instance 'sqlite:sorvek.db' not found in pool";
    };
    act(() => bridge.emit("network-status", "online"));
    await waitFor(() => expect(bridge.callsOf("get_sync_status")).toHaveLength(3));
    answer = () => {
      throw "disk I/O error";
    };
    act(() => bridge.emit("sync-status-changed", "success"));
    await waitFor(() => expect(console.error).toHaveBeenCalledWith("Sync status error:", "disk I/O error"));
    expect(console.error).toHaveBeenCalledTimes(1);
    expect(rows()).toEqual(["Status Sinkronisasi", "Gagal2"]);
  });

  it("reads the counts every 30 s and lets go of everything on unmount", async () => {
    vi.useFakeTimers();
    const bridge = installFakeBridge({ get_sync_status: () => ({ pending: 0, failed: 0 }) });
    const { unmount } = render(<SyncStatusCard />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(bridge.callsOf("get_sync_status")).toHaveLength(1);
    await act(() => vi.advanceTimersByTimeAsync(SYNC_REFRESH_MS));
    expect(bridge.callsOf("get_sync_status")).toHaveLength(2);
    unmount();
    await act(() => vi.advanceTimersByTimeAsync(SYNC_REFRESH_MS * 2));
    expect(bridge.callsOf("get_sync_status")).toHaveLength(2);
    expect(bridge.listenerCount("network-status") + bridge.listenerCount("sync-status-changed")).toBe(0);
  });
});
