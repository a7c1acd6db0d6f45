import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installValidationMessages } from "./validationMessages";

let remove: () => void;
beforeEach(() => {
  remove = installValidationMessages();
});
afterEach(() => {
  remove();
  document.body.innerHTML = "";
});

function control(html: string): HTMLInputElement {
  document.body.innerHTML = `<form>${html}</form>`;
  return document.body.querySelector("input, select, textarea") as HTMLInputElement;
}

describe("the fields' own validation messages", () => {
  it.each([
    ["an empty required field", "<input required>", "", "Harap isi bidang ini."],
    ["an unticked required box", '<input type="checkbox" required>', "", "Centang kotak ini untuk melanjutkan."],
    ["a wrong e-mail", '<input type="email">', "bukan-email", "Masukkan alamat email yang benar."],
    ["a number below its least", '<input type="number" min="1">', "0", "Nilai paling kecil 1."],
    ["a text off its pattern", '<input pattern="[0-9]+" title="angka saja">', "abc", "Ikuti format yang diminta: angka saja"],
  ])("%s is told in Indonesian", (_, html, value, message) => {
    const input = control(html);
    input.value = value;
    expect(input.checkValidity()).toBe(false);
    expect(input.validationMessage).toBe(message);
  });

  it("a change takes the message away so the field is checked afresh, and a page's own message stands", () => {
    const input = control("<input required>");
    input.checkValidity();
    input.value = "isi";
    input.dispatchEvent(new Event("input", { bubbles: true }));
    expect(input.checkValidity()).toBe(true);

    input.setCustomValidity("Pesan halaman.");
    expect(input.checkValidity()).toBe(false);
    expect(input.validationMessage).toBe("Pesan halaman.");
  });
});
