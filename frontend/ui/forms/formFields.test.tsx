import { describe, expect, it } from "vitest";
import { fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { formFields } from "./formFields";

interface Form {
  name: string;
  count: number | "";
  kind: string;
  notes: string;
}

const kinds = [
  { value: 1, label: "Satu" },
  { value: 2, label: "Dua" },
];

function Sheet({ errors = {} }: { errors?: Record<string, string> }) {
  const [form, setForm] = useState<Form>({ name: "Ahmad", count: 3, kind: "1", notes: "" });
  const set = <K extends keyof Form>(key: K, value: Form[K]) => setForm((f) => ({ ...f, [key]: value }));
  const field = formFields({ form, errors, set });
  return (
    <>
      {field.text("name", { label: "Nama", id: "f-name", edit: (typed) => typed.toUpperCase() })}
      {field.input("count", { label: "Jumlah", id: "f-count", type: "number", edit: (typed) => (typed === "" ? "" : Number(typed)) })}
      {field.select("kind", { label: "Jenis", fieldClassName: "col-span-2", options: kinds })}
      {field.area("notes", { label: "Catatan", id: "f-notes" })}
      <output>{JSON.stringify(form)}</output>
    </>
  );
}

const kept = () => JSON.parse(screen.getByRole("status").textContent ?? "{}") as Form;

describe("formFields", () => {
  it("binds each label to its control, shows the form's value and keeps what the edit makes of the typing", () => {
    render(<Sheet />);
    expect(screen.getByLabelText("Nama")).toHaveValue("Ahmad");
    expect(screen.getByLabelText("Jumlah")).toHaveValue(3);
    fireEvent.change(screen.getByLabelText("Nama"), { target: { value: "siti" } });
    fireEvent.change(screen.getByLabelText("Jumlah"), { target: { value: "12" } });
    fireEvent.change(screen.getByLabelText("Catatan"), { target: { value: "baris satu\nbaris dua" } });
    expect(kept()).toMatchObject({ name: "SITI", count: 12, notes: "baris satu\nbaris dua" });
    expect(screen.getByLabelText("Nama")).toHaveValue("SITI");
  });

  it("keeps a chosen option's value as text and places the field by its own class", async () => {
    render(<Sheet />);
    const field = screen.getByText("Jenis").parentElement as HTMLElement;
    expect(field).toHaveClass("col-span-2");
    await userEvent.click(within(field).getByRole("button", { name: "Satu" }));
    await userEvent.click(await screen.findByRole("option", { name: "Dua" }));
    expect(kept().kind).toBe("2");
  });

  it("shows each key's error under its own control only", () => {
    render(<Sheet errors={{ name: "Nama wajib diisi.", kind: "Pilih jenis." }} />);
    const under = (label: string) => (screen.getByText(label).parentElement as HTMLElement).lastElementChild?.textContent;
    expect(under("Nama")).toBe("Nama wajib diisi.");
    expect(under("Jenis")).toBe("Pilih jenis.");
    expect(screen.getAllByText(/wajib|Pilih jenis/)).toHaveLength(2);
  });
});
