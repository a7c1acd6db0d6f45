import { Suspense, type ComponentType } from "react";
import { describe, expect, it, vi } from "vitest";
import { render, screen } from "@testing-library/react";
import { keepLoaded, lazyKept } from "./signedIn";

function Page() {
  return <p>Halaman</p>;
}

const framed = (Component: ComponentType) =>
  render(
    <Suspense fallback={<p>Memuat...</p>}>
      <Component />
    </Suspense>,
  );

describe("kept page modules", () => {
  it("draws a module loaded ahead in the first pass, without its fallback or a second load", async () => {
    const fetch = vi.fn(async () => Page);
    const load = keepLoaded(fetch);
    await load();
    framed(lazyKept(load));
    expect(screen.getByText("Halaman")).toBeInTheDocument();
    expect(screen.queryByText("Memuat...")).toBeNull();
    expect(fetch).toHaveBeenCalledTimes(1);
  });

  it("loads a module not loaded yet when it is first drawn, the fallback standing in meanwhile", async () => {
    const fetch = vi.fn(async () => Page);
    framed(lazyKept(keepLoaded(fetch)));
    expect(screen.getByText("Memuat...")).toBeInTheDocument();
    expect(await screen.findByText("Halaman")).toBeInTheDocument();
    expect(fetch).toHaveBeenCalledTimes(1);
  });

  it("keeps nothing from a failed load, so the next call loads again", async () => {
    const fetch = vi.fn().mockRejectedValueOnce(new Error("gagal")).mockResolvedValueOnce(Page);
    const load = keepLoaded(fetch);
    await expect(load()).rejects.toThrow("gagal");
    expect(load.value).toBeUndefined();
    await expect(load()).resolves.toBe(Page);
    expect(load.value).toBe(Page);
  });
});
