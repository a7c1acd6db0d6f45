import { afterEach, describe, expect, it, vi } from "vitest";
import { act, render, screen } from "@testing-library/react";
import { ConfirmModal } from "./forms/ConfirmModal";

function question(isOpen: boolean) {
  return (
    <>
      <p>halaman</p>
      <ConfirmModal isOpen={isOpen} onClose={() => {}} onConfirm={() => {}} title="Tutup Aplikasi?">
        Yakin?
      </ConfirmModal>
    </>
  );
}

const page = () => screen.getByText("halaman").parentElement as HTMLElement;

describe("a dialog's life", () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it("is out of the page when its exit time has passed, with no animation frame in between", async () => {
    // Every clock is fake and animation frames are never run: the exit must need none of them.
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame"] });
    const { rerender } = render(question(true));
    expect(screen.getByRole("dialog", { name: "Tutup Aplikasi?" })).toBeInTheDocument();
    expect(page()).toHaveAttribute("aria-hidden", "true");

    rerender(question(false));
    // Leaving: the page is back at once, the dialog takes no more presses and stays for its exit.
    expect(page()).not.toHaveAttribute("aria-hidden");
    await act(async () => {
      await vi.advanceTimersByTimeAsync(199);
    });
    expect(screen.getByText("Tutup Aplikasi?")).toBeInTheDocument();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1);
    });
    expect(screen.queryByText("Tutup Aplikasi?")).toBeNull();
  });

  it("opened again while it leaves, it stays", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const { rerender } = render(question(true));
    rerender(question(false));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(100);
    });
    rerender(question(true));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1000);
    });
    expect(screen.getByRole("dialog", { name: "Tutup Aplikasi?" })).toBeInTheDocument();
    expect(page()).toHaveAttribute("aria-hidden", "true");
  });
});
