import { afterEach, describe, expect, it, vi } from "vitest";
import { renderHook, waitFor } from "@testing-library/react";
import { QueryClientProvider, useQuery } from "@tanstack/react-query";
import type { ReactNode } from "react";
import { createQueryClient } from "../lib/queryClient";
import { ALREADY_GONE, defineWrites, useWrites } from "./resource";
import { toast } from "./toast";

function withCache() {
  const queryClient = createQueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={queryClient}>{children}</QueryClientProvider>;
  return { queryClient, wrapper };
}

afterEach(() => vi.restoreAllMocks());

describe("declared writes", () => {
  it("a notice after the refresh waits for the fresh list; a write that does not wait resolves before it", async () => {
    const events: string[] = [];
    const pending: Array<() => void> = [];
    const list = () =>
      new Promise<string>((resolve) => {
        pending.push(() => {
          events.push("list");
          resolve("baru");
        });
      });
    const releaseAll = () => pending.splice(0).forEach((go) => go());
    vi.spyOn(toast, "success").mockImplementation(() => {
      events.push("notice");
      return 0;
    });
    const writes = defineWrites<string>()({
      late: { send: async (v: number, ctx) => `${ctx}:${v}`, success: ["Disimpan"], refresh: [["daftar"]], noticeAfterRefresh: true },
      quick: { send: async () => "ok", success: ["Cepat"], refresh: [["daftar"]], awaitRefresh: false },
    });
    const { wrapper } = withCache();
    const { result } = renderHook(() => ({ list: useQuery({ queryKey: ["daftar"], queryFn: list }), writes: useWrites(writes, "rec-1") }), {
      wrapper,
    });
    await waitFor(() => expect(pending).toHaveLength(1));
    releaseAll();
    await waitFor(() => expect(result.current.list.data).toBe("baru"));
    events.length = 0;

    const late = result.current.writes.late.mutateAsync(5).then((reply) => events.push(`resolved ${reply}`));
    await waitFor(() => expect(pending).toHaveLength(1));
    expect(events).toEqual([]);
    releaseAll();
    await late;
    expect(events).toEqual(["list", "notice", "resolved rec-1:5"]);

    events.length = 0;
    await result.current.writes.quick.mutateAsync(undefined);
    events.push("resolved quick");
    await waitFor(() => expect(pending).toHaveLength(1));
    releaseAll();
    expect(events).toEqual(["notice", "resolved quick", "list"]);
  });

  it("a failure notice chosen by a function can be none; the write still rejects", async () => {
    const error = vi.spyOn(toast, "error");
    const writes = defineWrites()({
      pick: {
        send: async (reason: string) => {
          throw reason;
        },
        failure: (reason) => (reason === "Import dibatalkan" ? null : ["Gagal", String(reason)]),
      },
    });
    const { wrapper } = withCache();
    const { result } = renderHook(() => useWrites(writes), { wrapper });
    await expect(result.current.pick.mutateAsync("Import dibatalkan")).rejects.toBe("Import dibatalkan");
    expect(error).not.toHaveBeenCalled();
    await expect(result.current.pick.mutateAsync("rusak")).rejects.toBe("rusak");
    expect(error).toHaveBeenCalledWith("Gagal", "rusak");
  });

  it.each([
    {
      name: "a feature command's 404",
      reason: 'Gagal menghapus inventaris (404 Not Found): {"message":"Barang inventaris tidak ditemukan."}',
      gone: true,
    },
    {
      name: "the pass-through's 404",
      reason: { response: { data: 'API Error (404 Not Found): {"message":"Pengguna tidak ditemukan."}', status: 500 } },
      gone: true,
    },
    { name: "another refusal", reason: 'Gagal menghapus inventaris (403 Forbidden): {"message":"Akses ditolak."}', gone: false },
    { name: "a failure without a status", reason: "error sending request: Couldn't connect to server", gone: false },
  ])("a removal answered with $name: gone $gone", async ({ reason, gone }) => {
    const success = vi.spyOn(toast, "success");
    const error = vi.spyOn(toast, "error");
    const writes = defineWrites()({
      remove: {
        send: async (_id: string) => {
          throw reason;
        },
        success: ["Dihapus"],
        failure: () => ["Gagal Hapus", "Tidak dapat dihapus."],
        gone: ALREADY_GONE,
        refresh: [["daftar"]],
      },
    });
    const { queryClient, wrapper } = withCache();
    const refreshed = vi.spyOn(queryClient, "invalidateQueries");
    const { result } = renderHook(() => useWrites(writes), { wrapper });
    const done = result.current.remove.mutateAsync("b1");
    if (gone) {
      // Already gone elsewhere: told so, the list refreshed, and the removal done (its dialog closes).
      await expect(done).resolves.toBeUndefined();
      expect(success).toHaveBeenCalledWith(...ALREADY_GONE);
      expect(error).not.toHaveBeenCalled();
      expect(refreshed).toHaveBeenCalledWith({ queryKey: ["daftar"] });
    } else {
      await expect(done).rejects.toBe(reason);
      expect(error).toHaveBeenCalledWith("Gagal Hapus", "Tidak dapat dihapus.");
      expect(success).not.toHaveBeenCalled();
      expect(refreshed).not.toHaveBeenCalled();
    }
  });
});
