import { afterEach, describe, expect, it, vi } from "vitest";
import { renderHook, waitFor } from "@testing-library/react";
import { QueryClientProvider, useQuery } from "@tanstack/react-query";
import type { ReactNode } from "react";
import { createQueryClient } from "../../../lib/queryClient";
import { installFakeBridge } from "../../../test/fakeBridge";
import { toast } from "../../../ui";
import { useMustahiqMutations, useMuzakkiList, useMuzakkiMutations, useZakatReceiptMutations } from "./hooks";

const emptyList = { data: [], meta: { current_page: 1, last_page: 1, total: 0 } };

function withCache() {
  const queryClient = createQueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={queryClient}>{children}</QueryClientProvider>;
  return { queryClient, wrapper };
}

afterEach(() => vi.restoreAllMocks());

describe("list hooks", () => {
  it("ask with the query text under a key of name and text; no text is the empty text", async () => {
    const bridge = installFakeBridge({ list_muzakki: () => emptyList });
    const { queryClient, wrapper } = withCache();
    const { result, rerender } = renderHook(({ p }) => useMuzakkiList(p), { wrapper, initialProps: { p: "" } });
    await waitFor(() => expect(result.current.data).toEqual(emptyList));
    rerender({ p: "sort=z-a&page=2" });
    rerender({ p: "page=2&sort=z-a" });
    await waitFor(() => expect(bridge.callsOf("list_muzakki")).toHaveLength(3));
    expect(bridge.callsOf("list_muzakki")).toEqual([{ params: "" }, { params: "sort=z-a&page=2" }, { params: "page=2&sort=z-a" }]);
    expect(
      queryClient
        .getQueryCache()
        .findAll({ queryKey: ["zakat_muzakkis"] })
        .map((q) => q.queryKey),
    ).toEqual([
      ["zakat_muzakkis", ""],
      ["zakat_muzakkis", "sort=z-a&page=2"],
      ["zakat_muzakkis", "page=2&sort=z-a"],
    ]);
  });
});

describe("write hooks", () => {
  it("a payer update sends the hook's id, tells success and resolves only after the lists on screen are fresh", async () => {
    const order: string[] = [];
    const bridge = installFakeBridge({
      update_muzakki: () => ({ id: "m1" }),
      list_muzakki: () => {
        order.push("muzakki");
        return emptyList;
      },
      list_zakat_receipts: () => {
        order.push("receipts");
        // The refetch fails: the save must still count.
        throw "Gagal memuat";
      },
    });
    const success = vi.spyOn(toast, "success");
    const { wrapper } = withCache();
    const { result } = renderHook(
      () => ({
        mutations: useMuzakkiMutations("m1"),
        payers: useMuzakkiList(""),
        receipts: useQuery({
          queryKey: ["zakat_penerimaans", "x"],
          queryFn: () => window.__SORVEK_IPC__!.invoke("list_zakat_receipts"),
          retry: false,
        }),
      }),
      { wrapper },
    );
    await waitFor(() => expect(result.current.receipts.isError).toBe(true));
    order.length = 0;

    const reply = await result.current.mutations.update.mutateAsync({ name: "Ahmad" });
    expect(reply).toEqual({ id: "m1" });
    expect(bridge.callsOf("update_muzakki")).toEqual([{ id: "m1", data: { name: "Ahmad" } }]);
    expect(success).toHaveBeenCalledWith("Data Muzakki Diperbarui", "Perubahan informasi jamaah telah berhasil disimpan.");
    // Both refetches were done before the run resolved, in key order.
    expect(order).toEqual(["muzakki", "receipts"]);
  });

  it("a delete answered with the empty JSON text counts as success and marks its keys stale", async () => {
    installFakeBridge({ delete_zakat_receipt: () => "" });
    const { queryClient, wrapper } = withCache();
    queryClient.setQueryData(["zakat_penerimaans", ""], emptyList);
    queryClient.setQueryData(["dashboard", "2024-03"], {});
    queryClient.setQueryData(["zakat_muzakkis", ""], emptyList);
    const success = vi.spyOn(toast, "success");
    const { result } = renderHook(() => useZakatReceiptMutations(), { wrapper });
    await result.current.remove.mutateAsync("r1");
    expect(success).toHaveBeenCalledWith("Catatan Zakat Dihapus", "Transaksi telah dibatalkan dan saldo disesuaikan.");
    const stale = (key: unknown[]) => queryClient.getQueryState(key)?.isInvalidated;
    expect([stale(["zakat_penerimaans", ""]), stale(["dashboard", "2024-03"]), stale(["zakat_muzakkis", ""])]).toEqual([true, true, false]);
  });

  it.each([
    {
      name: "a refusal text is the description",
      failure: "Gagal menghapus mustahiq (409 Conflict): {}",
      description: "Gagal menghapus mustahiq (409 Conflict): {}",
    },
    { name: "a message is the description", failure: { message: "boom" }, description: "boom" },
    { name: "anything else shows the fallback", failure: { code: 7 }, description: "Gagal menghapus Mustahiq" },
  ])("$name, and the run rejects with the failure", async ({ failure, description }) => {
    installFakeBridge({
      delete_mustahiq: () => {
        throw failure;
      },
    });
    const error = vi.spyOn(toast, "error");
    const { wrapper } = withCache();
    const { result } = renderHook(() => useMustahiqMutations(), { wrapper });
    await expect(result.current.remove.mutateAsync("s1")).rejects.toBe(failure);
    expect(error).toHaveBeenCalledWith("Gagal Menghapus Data", description);
  });
});
