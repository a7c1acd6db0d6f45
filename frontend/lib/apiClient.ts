// The road to the REST server: every request goes through the host's pass-through command
// api_request, which adds the session token and turns HTTP failures into texts.
import { invokeCommand } from "./host";

export type HttpMethod = "GET" | "POST" | "PUT" | "DELETE";

export interface ApiReply<T = unknown> {
  data: T;
  status: 200;
}

export interface ApiFailure {
  response: { data: unknown; status: 401 | 500 };
}

export const UNAUTHORIZED_EVENT = "unauthorized-access";
const LOGOUT_PATH = "/auth/logout";

export function isApiFailure(value: unknown): value is ApiFailure {
  return typeof value === "object" && value !== null && "response" in value;
}

async function request<T = unknown>(method: HttpMethod, path: string, body?: unknown): Promise<ApiReply<T>> {
  // A call without a body sends no body key at all: the host reads its absence as "no body".
  const req: Record<string, unknown> = { method, path };
  if (body !== undefined) req.body = body;
  try {
    const data = await invokeCommand<T>("api_request", { request: req });
    return { data, status: 200 };
  } catch (reason) {
    const unauthorized = reason === "Unauthorized";
    // The logout's own refusal must not start another logout.
    if (unauthorized && !(method === "POST" && path === LOGOUT_PATH)) {
      window.dispatchEvent(new CustomEvent(UNAUTHORIZED_EVENT));
    }
    const status = unauthorized || (typeof reason === "string" && reason.includes("401")) ? 401 : 500;
    const failure: ApiFailure = { response: { data: reason, status } };
    throw failure;
  }
}

export const apiClient = {
  request,
  get: <T = unknown>(path: string) => request<T>("GET", path),
  post: <T = unknown>(path: string, body?: unknown) => request<T>("POST", path, body),
  put: <T = unknown>(path: string, body?: unknown) => request<T>("PUT", path, body),
  delete: <T = unknown>(path: string, body?: unknown) => request<T>("DELETE", path, body),
};
