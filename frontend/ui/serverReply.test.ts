import { describe, expect, it } from "vitest";
import { failureText } from "./resource";
import { refusalText, serverRefusal } from "./serverReply";

const failure = (data: unknown) => ({ response: { data, status: 500 } });

describe("serverRefusal", () => {
  it("reads the message and each field's first message from the host's refusal text", () => {
    const text =
      'API Error (422 Unprocessable Entity): {"errors":{"current_password":["Kata sandi saat ini salah.","x"],"password":[]},"message":"Kata sandi saat ini salah."}';
    expect(serverRefusal(failure(text))).toEqual({
      message: "Kata sandi saat ini salah.",
      errors: { current_password: "Kata sandi saat ini salah." },
    });
  });

  it.each([
    ["a transport error", "Could not connect to server"],
    ["a reply that is no JSON", "API Error (502 Bad Gateway): <html>"],
    ["a JSON text reply", 'API Error (500 Internal Server Error): "oops"'],
    ["no text at all", { code: 1 }],
    ["Unauthorized", "Unauthorized"],
  ])("finds nothing in %s", (_, data) => {
    expect(serverRefusal(failure(data))).toEqual({ errors: {} });
  });
});

describe("a refusal in words", () => {
  const fields =
    '{"errors":{"notes":["Isian notes paling banyak 500 karakter."],"amount":["Nominal wajib diisi"]},"message":"Isian notes paling banyak 500 karakter. (dan 1 kesalahan lainnya)"}';
  it.each([
    [
      "a command's refusal with field errors: every field's message, the summary left out",
      `Gagal membuat transaksi (422 Unprocessable Entity): ${fields}`,
      "Gagal membuat transaksi: Isian notes paling banyak 500 karakter. Nominal wajib diisi.",
    ],
    [
      "a command's refusal without a status",
      'Gagal update settings: {"message":"Nama masjid wajib diisi."}',
      "Gagal update settings: Nama masjid wajib diisi.",
    ],
    [
      "the pass-through's refusal, its English opening left out",
      'API Error (409 Conflict): {"message":"Email sudah terdaftar."}',
      "Email sudah terdaftar.",
    ],
    ["a reply with neither message nor field errors", "Gagal membuat transaksi (422 Unprocessable Entity): {}", null],
    ["a plain failure", "error sending request for url (http://127.0.0.1:1/api/kas)", null],
  ])("%s", (_, reason, words) => {
    expect(refusalText(reason)).toBe(words);
  });

  it("failureText shows the words, else the failure's own text, else the fallback", () => {
    expect(failureText('Gagal membuat agenda (422 Unprocessable Entity): {"message":"Waktu salah."}', "x")).toBe(
      "Gagal membuat agenda: Waktu salah.",
    );
    expect(failureText("Gagal membuat transaksi (422 Unprocessable Entity): {}", "x")).toBe(
      "Gagal membuat transaksi (422 Unprocessable Entity): {}",
    );
    expect(failureText(failure('API Error (422 Unprocessable Entity): {"message":"Ditolak"}'), "x")).toBe("Ditolak.");
    expect(failureText({ code: 1 }, "Gagal menyimpan.")).toBe("Gagal menyimpan.");
  });
});
