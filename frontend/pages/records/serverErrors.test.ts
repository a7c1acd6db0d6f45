import { describe, expect, it } from "vitest";
import { serverRefusal } from "./serverErrors";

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
