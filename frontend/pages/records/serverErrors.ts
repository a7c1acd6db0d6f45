// A refused request reaches a page as the host's text "API Error ({status}): {reply}", where the
// reply is the server's JSON body. The records forms read the server's message and field errors
// from it, so that a refusal says what was wrong.
import { isApiFailure } from "../../lib/apiClient";

export interface ServerRefusal {
  message?: string;
  /** Field name → the field's first message. */
  errors: Record<string, string>;
}

const API_ERROR = /^API Error \([^)]*\): ([\s\S]*)$/;

export function serverRefusal(reason: unknown): ServerRefusal {
  const text = isApiFailure(reason) ? reason.response.data : reason;
  const refusal: ServerRefusal = { errors: {} };
  if (typeof text !== "string") return refusal;
  const match = API_ERROR.exec(text);
  if (!match) return refusal;
  let body: unknown;
  try {
    body = JSON.parse(match[1]);
  } catch {
    return refusal;
  }
  if (typeof body !== "object" || body === null || Array.isArray(body)) return refusal;
  const { message, errors } = body as { message?: unknown; errors?: unknown };
  if (typeof message === "string" && message) refusal.message = message;
  if (typeof errors === "object" && errors !== null && !Array.isArray(errors)) {
    for (const [field, list] of Object.entries(errors as Record<string, unknown>)) {
      const first = Array.isArray(list) ? list[0] : list;
      if (typeof first === "string" && first) refusal.errors[field] = first;
    }
  }
  return refusal;
}
