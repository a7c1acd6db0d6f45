// A refused request reaches a page as the host's text: "{opening} ({status}): {reply}" from a
// feature command, "{opening}: {reply}" from a few, "API Error ({status}): {reply}" from the
// pass-through, the reply being the server's JSON body as it came. A user is shown the failure's
// opening words and the server's own message(s) in plain text, never the JSON itself.
import { isApiFailure } from "../lib/apiClient";

export interface ServerRefusal {
  /** The failure's opening words ("Gagal membuat transaksi"); absent for the pass-through's English "API Error". */
  opening?: string;
  message?: string;
  /** Field name → the field's first message. */
  errors: Record<string, string>;
}

const REFUSAL = /^([\s\S]*?)(?: \(\d{3}[^)]*\))?: (\{[\s\S]*\})$/;
const PASS_THROUGH = "API Error";

/** What a failure's text carries from the server; nothing for a failure that carries no JSON reply. */
export function serverRefusal(reason: unknown): ServerRefusal {
  const text = isApiFailure(reason) ? reason.response.data : reason;
  const refusal: ServerRefusal = { errors: {} };
  if (typeof text !== "string") return refusal;
  const match = REFUSAL.exec(text);
  if (!match) return refusal;
  let body: unknown;
  try {
    body = JSON.parse(match[2]);
  } catch {
    return refusal;
  }
  if (typeof body !== "object" || body === null || Array.isArray(body)) return refusal;
  const { message, errors } = body as { message?: unknown; errors?: unknown };
  if (typeof message === "string" && message.trim()) refusal.message = message.trim();
  if (typeof errors === "object" && errors !== null && !Array.isArray(errors)) {
    for (const [field, list] of Object.entries(errors as Record<string, unknown>)) {
      const first = Array.isArray(list) ? list[0] : list;
      if (typeof first === "string" && first.trim()) refusal.errors[field] = first.trim();
    }
  }
  const opening = match[1].trim();
  if (opening && opening !== PASS_THROUGH && (refusal.message || Object.keys(refusal.errors).length > 0)) refusal.opening = opening;
  return refusal;
}

/**
 * The server's reason in plain text: every named field's message (the summary "message" of such a
 * reply only repeats the first of them), else the message; null when the reply carries neither.
 */
export function serverReason(refusal: ServerRefusal): string | null {
  const fields = [...new Set(Object.values(refusal.errors))];
  if (fields.length > 0) return fields.map(sentence).join(" ");
  return refusal.message ? sentence(refusal.message) : null;
}

function sentence(text: string): string {
  return /[.!?]$/.test(text) ? text : `${text}.`;
}

/**
 * A refused request in words: the failure's opening words and the server's reason ("Gagal membuat
 * transaksi: Isian notes paling banyak 500 karakter."), the reason alone after the pass-through's
 * "API Error"; null when the failure carries no server message.
 */
export function refusalText(reason: unknown): string | null {
  const refusal = serverRefusal(reason);
  const why = serverReason(refusal);
  if (!why) return null;
  return refusal.opening ? `${refusal.opening}: ${why}` : why;
}

/**
 * Whether the server answered 404 Not Found: a feature command's "{opening} (404 Not Found): …" or
 * the pass-through's "API Error (404 Not Found): …".
 */
export function isNotFound(reason: unknown): boolean {
  const text = isApiFailure(reason) ? reason.response.data : reason;
  return typeof text === "string" && /^[^{]*\(404 [^)]*\): /.test(text);
}
