import { describe, expect, it, vi } from "vitest";
import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { Select } from "../forms/Select";
import { Drawer } from "./Drawer";

function Page({ saving = false, onClose }: { saving?: boolean; onClose?: () => void }) {
  const [open, setOpen] = useState(false);
  const [kind, setKind] = useState("a");
  return (
    <>
      <a href="#behind">tautan di belakang</a>
      <button type="button" onClick={() => setOpen(true)}>
        Buka
      </button>
      <Drawer
        isOpen={open}
        onClose={() => {
          onClose?.();
          setOpen(false);
        }}
        title="Catat Sesuatu"
        formId="uji-form"
        saveText="Simpan"
        saving={saving}
        offlineSaves
        onSubmit={(e) => e.preventDefault()}
      >
        <input aria-label="Nama" />
        <Select
          options={[
            { value: "a", label: "Satu" },
            { value: "b", label: "Dua" },
          ]}
          value={kind}
          onChange={(v) => setKind(String(v))}
        />
      </Drawer>
    </>
  );
}

describe("Drawer", () => {
  it("is a modal dialog: Tab stays inside, Escape closes it and the focus returns to the opener", async () => {
    const user = userEvent.setup();
    render(<Page />);
    const opener = screen.getByRole("button", { name: "Buka" });
    await user.click(opener);
    const dialog = await screen.findByRole("dialog", { name: "Catat Sesuatu" });
    expect(dialog).toHaveAttribute("data-testid", "uji-form-drawer");
    for (let i = 0; i < 8; i++) {
      await user.tab();
      expect(dialog).toContainElement(document.activeElement as HTMLElement);
    }
    await user.keyboard("{Escape}");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    await waitFor(() => expect(opener).toHaveFocus());
  });

  it("hides the page behind it while open, each time it opens", async () => {
    const user = userEvent.setup();
    const { container } = render(<Page />);
    for (let round = 0; round < 2; round++) {
      await user.click(screen.getByRole("button", { name: "Buka" }));
      await screen.findByRole("dialog");
      await waitFor(() => expect(container).toHaveAttribute("aria-hidden", "true"));
      await user.keyboard("{Escape}");
      await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
      expect(container).not.toHaveAttribute("aria-hidden");
    }
  });

  it("Escape inside an open list closes the list only; the arrow keys choose", async () => {
    const user = userEvent.setup();
    render(<Page />);
    await user.click(screen.getByRole("button", { name: "Buka" }));
    const dialog = await screen.findByRole("dialog");
    const select = within(dialog).getByRole("button", { name: "Satu" });
    select.focus();
    await user.keyboard("{ArrowDown}");
    expect(await screen.findByRole("listbox")).toBeInTheDocument();
    await user.keyboard("{Escape}");
    await waitFor(() => expect(screen.queryByRole("listbox")).toBeNull());
    expect(screen.getByRole("dialog")).toBeInTheDocument();
    await user.keyboard("{ArrowDown}");
    await screen.findByRole("listbox");
    await user.keyboard("{ArrowDown}{Enter}");
    expect(await within(dialog).findByRole("button", { name: "Dua" })).toBeInTheDocument();
  });

  it("stays open while saving: neither Escape nor Batal closes it", async () => {
    const user = userEvent.setup();
    const onClose = vi.fn();
    render(<Page saving onClose={onClose} />);
    await user.click(screen.getByRole("button", { name: "Buka" }));
    await screen.findByRole("dialog");
    await user.keyboard("{Escape}");
    expect(screen.getByRole("button", { name: "Batal" })).toBeDisabled();
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByRole("dialog")).toBeInTheDocument();
  });
});
