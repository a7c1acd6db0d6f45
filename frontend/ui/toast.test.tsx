import { afterEach, describe, expect, it, vi } from "vitest";
import { act, render, screen } from "@testing-library/react";
import { createElement, forwardRef, type ReactNode } from "react";

// The stack's presence animation would keep a leaving toast in the document for its exit; what
// is pinned here is when the Toaster drops it.
vi.mock("motion/react", () => ({
  AnimatePresence: ({ children }: { children: ReactNode }) => children,
  motion: {
    div: forwardRef<HTMLDivElement, Record<string, unknown>>(function MotionDiv(props, ref) {
      const { layout: _l, initial: _i, animate: _a, exit: _e, ...rest } = props;
      return createElement("div", { ...rest, ref });
    }),
  },
}));
import { toast, Toaster } from "./toast";

// The stack is its own chunk, fetched with the first notification; this waits until it is drawn.
async function stackLoaded() {
  await act(async () => {
    await import("./toastStack");
    await Promise.resolve();
  });
}

function texts(): string[] {
  return screen.queryAllByRole("status").map((el) => el.textContent ?? "");
}

describe("Toaster", () => {
  afterEach(() => vi.useRealTimers());

  it("shows the description, or the fixed second line when it is empty or missing", async () => {
    render(<Toaster />);
    act(() => {
      toast.success("Tersimpan", "Data berhasil disimpan.");
      toast.error("Gagal", "");
      toast.info("Catatan");
    });
    await stackLoaded();
    expect(texts()).toEqual(["CatatanInformasi Sistem", "GagalInformasi Sistem", "TersimpanData berhasil disimpan."]);
  });

  it("puts the newest on top and removes each 5000 ms after its own arrival", async () => {
    vi.useFakeTimers();
    render(<Toaster />);
    act(() => toast.info("satu"));
    await stackLoaded();
    act(() => vi.advanceTimersByTime(400));
    act(() => toast.info("dua"));
    act(() => vi.advanceTimersByTime(400));
    act(() => toast.warning("tiga"));
    expect(texts().map((t) => t.replace("Informasi Sistem", ""))).toEqual(["tiga", "dua", "satu"]);
    // Times from the first arrival.
    act(() => vi.advanceTimersByTime(4190)); // t = 4990
    expect(screen.getByText("satu")).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(20)); // t = 5010
    expect(screen.queryByText("satu")).toBeNull();
    expect(screen.getByText("dua")).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(400)); // t = 5410
    expect(screen.queryByText("dua")).toBeNull();
    expect(screen.getByText("tiga")).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(400)); // t = 5810
    expect(screen.queryByText("tiga")).toBeNull();
  });

  it("loses a notification sent while no Toaster is mounted", async () => {
    toast.success("hilang");
    render(<Toaster />);
    await stackLoaded();
    expect(screen.queryByText("hilang")).toBeNull();
  });

  it("removes only its own listener on unmount", async () => {
    const first = render(<Toaster />);
    const second = render(<Toaster />);
    first.unmount();
    act(() => toast.info("masih"));
    await stackLoaded();
    expect(second.getByText("masih")).toBeInTheDocument();
  });
});
