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

/** The dialog is still in the page 1 ms before `ms` have passed on the fake clock, and out at `ms`. */
async function leavesAfter(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms - 1);
  });
  expect(screen.getByText("Tutup Aplikasi?")).toBeInTheDocument();
  await act(async () => {
    await vi.advanceTimersByTimeAsync(1);
  });
  expect(screen.queryByText("Tutup Aplikasi?")).toBeNull();
}

describe.each(KINDS)("the life of a %s", (_kind, dialog, exitMs) => {
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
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
    await leavesAfter(exitMs);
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
    await leavesAfter(exitMs - 120);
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

describe("startEntriesAt and startExitsAt", () => {
  // Per animation: its name, its start before the call and the start it should have after it.
  const ENTRIES: Record<string, [string | undefined, number | null, number | null]> = {
    backdrop: ["dialog-fade-in", null, 120.5],
    panel: ["drawer-slide-in", null, 120.5],
    popped: ["dialog-pop-in", null, 120.5],
    running: ["dialog-rise-in", 900, 900],
    leaving: ["dialog-fade-out", null, null],
    spinner: ["spin", null, null],
    transition: [undefined, null, null],
  };
  const EXITS: Record<string, [string | undefined, number | null, number | null]> = {
    backdrop: ["dialog-fade-out", null, 120.5],
    panel: ["drawer-slide-out", null, 120.5],
    running: ["dialog-sink-out", 900, 900],
    entering: ["dialog-fade-in", null, null],
    spinner: ["spin", null, null],
  };
  it.each([
    ["startEntriesAt", "opening", "entries", startEntriesAt, ENTRIES],
    ["startExitsAt", "close", "exits", startExitsAt, EXITS],
  ])(
    "%s times from the %s only the %s that have not begun: not the other kind, a spinner or one already running",
    (_name, _from, _which, start, cases) => {
      const root = document.createElement("div");
      const animations = Object.fromEntries(
        Object.entries(cases).map(([key, [animationName, startTime]]) => [key, { animationName, startTime } as unknown as Animation]),
      );
      root.getAnimations = (options?: GetAnimationsOptions) => (options?.subtree ? Object.values(animations) : []);
      start(root, 120.5);
      expect(Object.fromEntries(Object.entries(animations).map(([k, a]) => [k, a.startTime]))).toEqual(
        Object.fromEntries(Object.entries(cases).map(([k, [, , after]]) => [k, after])),
      );
    },
  );
});

describe("a dialog's entry and exit", () => {
  afterEach(() => vi.restoreAllMocks());

  const PHASES = KINDS.flatMap(([name, dialog]) => [[name, "entry", "opening", dialog] as const, [name, "exit", "close", dialog] as const]);
  it.each(PHASES)("%s: its %s is timed from its %s, not from its first frame", (_name, phase, _from, dialog) => {
    // jsdom runs no animations: the layer answers one animation of the phase that has not begun.
    const animation = { animationName: phase === "entry" ? "dialog-fade-in" : "dialog-fade-out", startTime: null as number | null };
    const opened = phase === "exit" ? render(<>{dialog(true)}</>) : null;
    vi.spyOn(HTMLElement.prototype, "getAnimations").mockImplementation(function (this: HTMLElement, options) {
      return options?.subtree && this.getAttribute("role") === "dialog" ? [animation as unknown as CSSAnimation] : [];
    });
    const before = performance.now();
    if (opened) opened.rerender(<>{dialog(false)}</>);
    else render(<>{dialog(true)}</>);
    const after = performance.now();
    expect(animation.startTime).not.toBeNull();
    expect(animation.startTime as number).toBeGreaterThanOrEqual(before);
    expect(animation.startTime as number).toBeLessThanOrEqual(after);
  });
});
