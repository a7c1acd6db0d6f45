import { describe, expect, it, vi } from "vitest";
import { render, screen, waitFor } from "@testing-library/react";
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
    [true, 1],
    [false, 0],
  ])("Escape asks to close only when closeable (%s)", async (closeable, calls) => {
    const onClose = vi.fn();
    render(
      <Modal show closeable={closeable} onClose={onClose}>
        <input aria-label="isian" />
      </Modal>,
    );
    await screen.findByRole("dialog");
    await userEvent.keyboard("{Escape}");
    expect(onClose).toHaveBeenCalledTimes(calls);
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
