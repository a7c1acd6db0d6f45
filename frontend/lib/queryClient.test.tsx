import { afterEach, describe, expect, it, vi } from "vitest";
import { act, renderHook } from "@testing-library/react";
import { focusManager, QueryClientProvider, useQuery } from "@tanstack/react-query";
import type { ReactNode } from "react";
import { createQueryClient } from "./queryClient";

function setup(queryFn: () => Promise<unknown>) {
  const client = createQueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  return renderHook(() => useQuery({ queryKey: ["kas", "page=1"], queryFn }), { wrapper });
}

describe("queryClient", () => {
  afterEach(() => vi.useRealTimers());

  it("tries a failing query once more, a second later, before showing the error", async () => {
    vi.useFakeTimers();
    const queryFn = vi.fn().mockRejectedValue("Database not found");
    const { result } = setup(queryFn);
    await act(async () => {});
    expect(queryFn).toHaveBeenCalledTimes(1);
    expect(result.current.isError).toBe(false);
    await act(async () => vi.advanceTimersByTimeAsync(990));
    expect(queryFn).toHaveBeenCalledTimes(1);
    await act(async () => vi.advanceTimersByTimeAsync(10));
    // The cache batches its notifications on a zero timer.
    await act(async () => vi.advanceTimersByTimeAsync(10));
    expect(queryFn).toHaveBeenCalledTimes(2);
    expect(result.current.error).toBe("Database not found");
  });

  it("does not fetch again when the window regains focus", async () => {
    const queryFn = vi.fn().mockResolvedValue({ data: [] });
    const { result } = setup(queryFn);
    await vi.waitFor(() => expect(result.current.isSuccess).toBe(true));
    act(() => {
      focusManager.setFocused(false);
      focusManager.setFocused(true);
    });
    await act(async () => {});
    expect(queryFn).toHaveBeenCalledTimes(1);
    focusManager.setFocused(undefined);
  });
});
