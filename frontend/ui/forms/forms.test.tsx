import { describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { ConfirmModal, FormActions, InputError, RupiahInput, Select, TextInput } from ".";

function MoneyField({ onValue, start = 0 }: { onValue: (n: number) => void; start?: number }) {
  const [value, setValue] = useState(start);
  return (
    <>
      <RupiahInput
        aria-label="jumlah"
        value={value}
        onValueChange={(n) => {
          onValue(n);
          setValue(n);
        }}
      />
      <button onClick={() => setValue(0)}>reset</button>
    </>
  );
}

describe("RupiahInput", () => {
  it("reports each typed amount and shows it grouped", async () => {
    const seen = vi.fn();
    render(<MoneyField onValue={seen} />);
    const field = screen.getByLabelText("jumlah");
    await userEvent.type(field, "1500");
    expect(seen.mock.calls.map((c) => c[0])).toEqual([1, 15, 150, 1500]);
    expect(field).toHaveValue("1.500");
  });

  it("refuses a tenth digit and keeps the nine-digit amount", async () => {
    const seen = vi.fn();
    render(<MoneyField onValue={seen} start={999999999} />);
    const field = screen.getByLabelText("jumlah");
    expect(field).toHaveValue("999.999.999");
    fireEvent.change(field, { target: { value: "999.999.9991" } });
    expect(seen).not.toHaveBeenCalled();
    expect(field).toHaveValue("999.999.999");
  });

  it.each([
    ["Rp 12,5", 125, "125"],
    ["007", 7, "7"],
    ["", 0, ""],
  ])("reads the edit %j as %d and shows %j", (text, amount, shown) => {
    const seen = vi.fn();
    render(<MoneyField onValue={seen} start={42} />);
    const field = screen.getByLabelText("jumlah");
    fireEvent.change(field, { target: { value: text } });
    expect(seen).toHaveBeenLastCalledWith(amount);
    expect(field).toHaveValue(shown);
  });

  it("empties the field when the caller sets 0, but shows a typed 0 when the value already is 0", async () => {
    render(<MoneyField onValue={() => {}} start={5000} />);
    const field = screen.getByLabelText("jumlah");
    await userEvent.click(screen.getByText("reset"));
    expect(field).toHaveValue("");
    fireEvent.change(field, { target: { value: "0" } });
    expect(field).toHaveValue("0");
  });
});

describe("Select", () => {
  const options = [
    { value: "1", label: "Satu" },
    { value: "2", label: "Dua" },
    { value: "3", label: "Tiga" },
  ];

  it("matches the value by its text form and falls back to the placeholder", () => {
    const { rerender } = render(<Select options={options} value={2} onChange={() => {}} />);
    expect(screen.getByRole("button")).toHaveTextContent("Dua");
    rerender(<Select options={options} value="" onChange={() => {}} />);
    expect(screen.getByRole("button")).toHaveTextContent("Pilih opsi...");
  });

  it("hands back the option's own value and closes; a press outside closes too", async () => {
    const onChange = vi.fn();
    render(
      <>
        <Select options={[{ value: 7, label: "Tujuh" }]} value={null} onChange={onChange} />
        <p>luar</p>
      </>,
    );
    await userEvent.click(screen.getByRole("button"));
    await userEvent.click(screen.getByRole("option", { name: "Tujuh" }));
    expect(onChange).toHaveBeenCalledWith(7);
    await waitFor(() => expect(screen.queryByRole("listbox")).toBeNull());
    await userEvent.click(screen.getByRole("button"));
    expect(screen.getByRole("listbox")).toBeInTheDocument();
    await userEvent.click(screen.getByText("luar"));
    await waitFor(() => expect(screen.queryByRole("listbox")).toBeNull());
  });

  it.each(["{Enter}", " ", "{ArrowDown}"])("inside a form, %s on the button opens the list and submits nothing", async (key) => {
    const onSubmit = vi.fn((e: React.FormEvent) => e.preventDefault());
    const onChange = vi.fn();
    render(
      <form onSubmit={onSubmit}>
        <Select options={options} value="1" onChange={onChange} />
        <button type="submit">Simpan</button>
      </form>,
    );
    screen.getByRole("button", { name: /Satu/ }).focus();
    await userEvent.keyboard(key);
    expect(await screen.findByRole("listbox")).toBeInTheDocument();
    await userEvent.keyboard("{ArrowDown}{Enter}");
    expect(onChange).toHaveBeenCalledWith("2");
    expect(onSubmit).not.toHaveBeenCalled();
  });
});

describe("small controls", () => {
  it("TextInput stays controlled with a null value; InputError renders nothing without a message", () => {
    const { container } = render(
      <>
        <TextInput aria-label="nama" value={null} onChange={() => {}} />
        <InputError message="" />
      </>,
    );
    expect(screen.getByLabelText("nama")).toHaveValue("");
    expect(container.querySelector("p")).toBeNull();
  });

  it("FormActions disables both buttons while processing", () => {
    render(<FormActions processing onCancel={() => {}} />);
    expect(screen.getByText("Batal").closest("button")).toBeDisabled();
    expect(screen.getByText("Menyimpan...").closest("button")).toBeDisabled();
  });
});

describe("ConfirmModal", () => {
  it("closes on Escape, but ignores it while loading", async () => {
    const onClose = vi.fn();
    const { rerender } = render(
      <ConfirmModal isOpen onClose={onClose} onConfirm={() => {}} title="Hapus?" isLoading>
        Yakin?
      </ConfirmModal>,
    );
    expect(screen.getByText("Memproses...")).toBeInTheDocument();
    await userEvent.keyboard("{Escape}");
    expect(onClose).not.toHaveBeenCalled();
    rerender(
      <ConfirmModal isOpen onClose={onClose} onConfirm={() => {}} title="Hapus?">
        Yakin?
      </ConfirmModal>,
    );
    await userEvent.keyboard("{Escape}");
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
