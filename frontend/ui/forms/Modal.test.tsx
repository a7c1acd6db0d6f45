import { describe, expect, it, vi } from "vitest";
import { render, screen, waitFor } from "@testing-library/react";
import { useState } from "react";
import userEvent from "@testing-library/user-event";
import { DangerButton, Modal } from ".";

describe("Modal", () => {
  it("renders nothing while hidden and a dialog with the id modal while shown", async () => {
    const { rerender } = render(<Modal show={false}>inhalt</Modal>);
    expect(screen.queryByText("inhalt")).not.toBeInTheDocument();
    rerender(<Modal show>inhalt</Modal>);
    expect(await screen.findByRole("dialog")).toHaveAttribute("id", "modal");
    rerender(<Modal show={false}>inhalt</Modal>);
    await waitFor(() => expect(screen.queryByText("inhalt")).not.toBeInTheDocument());
  });

  it.each([
    [true, 2],
    [false, 0],
  ])("Escape and a press beside the panel ask to close only when closeable (%s)", async (closeable, calls) => {
    const user = userEvent.setup();
    const onClose = vi.fn();
    render(
      <Modal show closeable={closeable} onClose={onClose}>
        <input aria-label="isian" />
      </Modal>,
    );
    const field = await screen.findByRole("textbox", { name: "isian" });
    await user.keyboard("{Escape}");
    // The panel's surroundings fill the window over the page.
    await user.click(field.parentElement!.parentElement!);
    expect(onClose).toHaveBeenCalledTimes(calls);
  });

  it.each([
    ["Escape", (user: ReturnType<typeof userEvent.setup>) => user.keyboard("{Escape}")],
    ["Batal", (user: ReturnType<typeof userEvent.setup>) => user.click(screen.getByRole("button", { name: "Batal" }))],
  ])("takes the focus inside, keeps it there, and gives it back to the opener after %s", async (_way, close) => {
    const user = userEvent.setup();
    function Page() {
      const [open, setOpen] = useState(false);
      return (
        <>
          <button type="button" onClick={() => setOpen(true)}>
            Buka
          </button>
          <a href="#behind">tautan di belakang</a>
          <Modal show={open} onClose={() => setOpen(false)}>
            <input aria-label="isian" />
            <button type="button" onClick={() => setOpen(false)}>
              Batal
            </button>
          </Modal>
        </>
      );
    }
    render(<Page />);
    const opener = screen.getByRole("button", { name: "Buka" });
    await user.click(opener);
    const dialog = await screen.findByRole("dialog");
    await waitFor(() => expect(dialog).toContainElement(document.activeElement as HTMLElement));
    for (let i = 0; i < 3; i++) {
      await user.tab();
      expect(dialog).toContainElement(document.activeElement as HTMLElement);
    }
    await close(user);
    // The focus is back while the dialog still leaves.
    await waitFor(() => expect(opener).toHaveFocus());
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(opener).toHaveFocus();
  });
});

describe("DangerButton", () => {
  it("submits the form it is tied to and passes its properties through", async () => {
    const submit = vi.fn((e: SubmitEvent) => e.preventDefault());
    render(
      <>
        <form id="f" onSubmit={(e) => submit(e.nativeEvent as SubmitEvent)} />
        <DangerButton form="f">Hapus</DangerButton>
        <DangerButton disabled>Mati</DangerButton>
      </>,
    );
    await userEvent.click(screen.getByRole("button", { name: "Hapus" }));
    expect(submit).toHaveBeenCalledTimes(1);
    expect(screen.getByRole("button", { name: "Mati" })).toBeDisabled();
  });
});
