import { useLayoutEffect, type ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { ConfirmModal } from "./forms/ConfirmModal";
import { Modal } from "./forms/Modal";
import { Drawer } from "./drawer/Drawer";
import { startEntriesAt, startExitsAt } from "./modalLayer";

// Each dialog kind, with the text it shows and the exit time it promises.
const KINDS: [string, (isOpen: boolean) => ReactNode, number][] = [
  [
    "ConfirmModal",
    (isOpen) => (
      <ConfirmModal isOpen={isOpen} onClose={() => {}} onConfirm={() => {}} title="Tutup Aplikasi?">
        Yakin?
      </ConfirmModal>
    ),
    200,
  ],
  [
    "Modal",
    (isOpen) => (
      <Modal show={isOpen}>
        <h2>Tutup Aplikasi?</h2>
        <input aria-label="isian" />
      </Modal>
    ),
    200,
  ],
  [
    "Drawer",
    (isOpen) => (
      <Drawer isOpen={isOpen} onClose={() => {}} title="Tutup Aplikasi?" formId="uji" saving={false} onSubmit={() => {}}>
        <input aria-label="isian" />
      </Drawer>
    ),
    300,
  ],
];

function withPage(dialog: ReactNode) {
  return (
    <>
      <p>halaman</p>
      {dialog}
    </>
  );
}

const page = () => screen.getByText("halaman").parentElement as HTMLElement;

describe.each(KINDS)("the life of a %s", (_kind, dialog, exitMs) => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it("is out of the page when its exit time has passed, with no animation frame in between", async () => {
    // Every clock is fake and animation frames are never run: the exit must need none of them.
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame", "performance"] });
    const { rerender } = render(withPage(dialog(true)));
    expect(screen.getByRole("dialog")).toBeInTheDocument();
    expect(page()).toHaveAttribute("aria-hidden", "true");

    rerender(withPage(dialog(false)));
    // Leaving: the page is back at once, the dialog takes no more presses and stays for its exit.
    expect(page()).not.toHaveAttribute("aria-hidden");
    await act(async () => {
      await vi.advanceTimersByTimeAsync(exitMs - 1);
    });
    expect(screen.getByText("Tutup Aplikasi?")).toBeInTheDocument();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1);
    });
    expect(screen.queryByText("Tutup Aplikasi?")).toBeNull();
  });

  it("is out when its exit time has passed since the close, though the page ran the close's effects late", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    let now = 1000;
    vi.spyOn(performance, "now").mockImplementation(() => now);
    // The close is rendered at 1,000 ms; the page gets to its effects 120 ms later.
    function LatePage({ open }: { open: boolean }) {
      useLayoutEffect(() => {
        if (!open) now = 1120;
      }, [open]);
      return null;
    }
    const { rerender } = render(
      <>
        {withPage(dialog(true))}
        <LatePage open />
      </>,
    );
    rerender(
      <>
        {withPage(dialog(false))}
        <LatePage open={false} />
      </>,
    );
    await act(async () => {
      await vi.advanceTimersByTimeAsync(exitMs - 121);
    });
    expect(screen.getByText("Tutup Aplikasi?")).toBeInTheDocument();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1);
    });
    expect(screen.queryByText("Tutup Aplikasi?")).toBeNull();
    vi.restoreAllMocks();
  });

  it("opened again while it leaves, it stays", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const { rerender } = render(withPage(dialog(true)));
    rerender(withPage(dialog(false)));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(exitMs / 2);
    });
    rerender(withPage(dialog(true)));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1000);
    });
    expect(screen.getByRole("dialog")).toBeInTheDocument();
    expect(page()).toHaveAttribute("aria-hidden", "true");
  });
});

describe("a press outside the panel", () => {
  it("closes the dialog when it lands beside the panel, not when it lands on what stands above the overlay, and Tab from there goes into the dialog", async () => {
    const user = userEvent.setup();
    const onClose = vi.fn();
    const onTitleBar = vi.fn();
    render(
      <>
        {/* The window's title bar, above every dialog's overlay. */}
        <button type="button" onClick={onTitleBar}>
          Tutup
        </button>
        <a href="#isi">isi halaman</a>
        <ConfirmModal isOpen onClose={onClose} onConfirm={() => {}} title="Hapus?">
          Yakin?
        </ConfirmModal>
      </>,
    );
    const dialog = screen.getByRole("dialog", { name: "Hapus?" });
    await user.click(screen.getByRole("button", { name: "Tutup", hidden: true }));
    expect(onTitleBar).toHaveBeenCalledTimes(1);
    expect(onClose).not.toHaveBeenCalled();
    // From there, or from nowhere, Tab goes into the dialog rather than on into the page.
    await user.tab();
    expect(dialog).toContainElement(document.activeElement as HTMLElement);
    (document.activeElement as HTMLElement).blur();
    await user.tab();
    expect(dialog).toContainElement(document.activeElement as HTMLElement);
    // The panel's surroundings, which fill the window over the page.
    await user.click(screen.getByText("Hapus?").closest("div.fixed") as HTMLElement);
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(dialog).toBeInTheDocument();
  });
});

describe("startEntriesAt", () => {
  it("times from the opening only the entries that have not begun: not an exit, a spinner or an entry already running", () => {
    const root = document.createElement("div");
    const fake = (animationName: string, startTime: number | null) => ({ animationName, startTime }) as unknown as CSSAnimation;
    const animations = {
      backdrop: fake("dialog-fade-in", null),
      panel: fake("drawer-slide-in", null),
      popped: fake("dialog-pop-in", null),
      running: fake("dialog-rise-in", 900),
      leaving: fake("dialog-fade-out", null),
      spinner: fake("spin", null),
      transition: { startTime: null } as unknown as Animation,
    };
    root.getAnimations = (options?: GetAnimationsOptions) => (options?.subtree ? Object.values(animations) : []);
    startEntriesAt(root, 120.5);
    expect(Object.fromEntries(Object.entries(animations).map(([k, a]) => [k, a.startTime]))).toEqual({
      backdrop: 120.5,
      panel: 120.5,
      popped: 120.5,
      running: 900,
      leaving: null,
      spinner: null,
      transition: null,
    });
  });
});

describe("startExitsAt", () => {
  it("times from the close only the exits that have not begun", () => {
    const root = document.createElement("div");
    const fake = (animationName: string, startTime: number | null) => ({ animationName, startTime }) as unknown as CSSAnimation;
    const animations = {
      backdrop: fake("dialog-fade-out", null),
      panel: fake("drawer-slide-out", null),
      running: fake("dialog-sink-out", 900),
      entering: fake("dialog-fade-in", null),
      spinner: fake("spin", null),
    };
    root.getAnimations = (options?: GetAnimationsOptions) => (options?.subtree ? Object.values(animations) : []);
    startExitsAt(root, 120.5);
    expect(Object.fromEntries(Object.entries(animations).map(([k, a]) => [k, a.startTime]))).toEqual({
      backdrop: 120.5,
      panel: 120.5,
      running: 900,
      entering: null,
      spinner: null,
    });
  });
});

describe("a dialog's exit", () => {
  afterEach(() => vi.restoreAllMocks());

  it.each(KINDS)("%s is timed from the close, so it has run its course when the dialog is taken out", (_name, dialog) => {
    const exit = { animationName: "dialog-fade-out", startTime: null as number | null } as unknown as CSSAnimation;
    const { rerender } = render(<>{dialog(true)}</>);
    vi.spyOn(HTMLElement.prototype, "getAnimations").mockImplementation(function (this: HTMLElement, options) {
      return options?.subtree && this.getAttribute("role") === "dialog" ? [exit] : [];
    });
    const before = performance.now();
    rerender(<>{dialog(false)}</>);
    const after = performance.now();
    expect(exit.startTime).not.toBeNull();
    expect(exit.startTime as number).toBeGreaterThanOrEqual(before);
    expect(exit.startTime as number).toBeLessThanOrEqual(after);
  });
});

describe("a dialog's entry", () => {
  afterEach(() => vi.restoreAllMocks());

  it.each(KINDS)("%s is timed from its opening, not from its first frame", (_name, dialog) => {
    // jsdom runs no animations: the layer answers one entry that has not begun.
    const entry = { animationName: "dialog-fade-in", startTime: null as number | null } as unknown as CSSAnimation;
    vi.spyOn(HTMLElement.prototype, "getAnimations").mockImplementation(function (this: HTMLElement, options) {
      return options?.subtree && this.getAttribute("role") === "dialog" ? [entry] : [];
    });
    const before = performance.now();
    render(<>{dialog(true)}</>);
    const after = performance.now();
    expect(entry.startTime).not.toBeNull();
    expect(entry.startTime as number).toBeGreaterThanOrEqual(before);
    expect(entry.startTime as number).toBeLessThanOrEqual(after);
  });
});
