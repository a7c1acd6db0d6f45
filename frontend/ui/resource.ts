// Server data as declarations. A feature declares each kind of record it reads and writes once:
// its queries (key, how to fetch, freshness) and its writes (how to send, the notices, which keys to
// refresh); the hooks are made from that declaration, so every page and drawer reaches the server
// the same way.
import {
  keepPreviousData,
  useMutation,
  useQuery,
  useQueryClient,
  type QueryClient,
  type QueryKey,
  type UseMutationResult,
} from "@tanstack/react-query";
import { invokeCommand } from "../lib/host";
import { refusalText } from "./serverReply";
import { toast } from "./toast";

export interface QueryDecl<A extends unknown[], T> {
  key: (...args: A) => QueryKey;
  fetch: (...args: A) => Promise<T>;
  /** Milliseconds; the shared cache's five minutes by default. */
  staleTime?: number;
  /** Keeps the previous answer shown while the next key loads (paging, filters). */
  keepPrevious?: boolean;
}

/**
 * A list command under the key [key, query text] (or [...key, query text] for a key of several
 * parts), called with {params: query text}.
 */
export function commandList<T>(
  key: string | readonly string[],
  command: string,
  options: Omit<QueryDecl<[string], T>, "key" | "fetch"> = {},
) {
  const prefix = typeof key === "string" ? [key] : key;
  return {
    key: (params: string) => [...prefix, params ?? ""],
    fetch: (params: string) => invokeCommand<T>(command, { params: params ?? "" }),
    ...options,
  } satisfies QueryDecl<[string], T>;
}

/** A declared query's key, fetch and freshness for these arguments. */
function resourceOptions<A extends unknown[], T>(decl: QueryDecl<A, T>, args: A) {
  return { queryKey: decl.key(...args), queryFn: () => decl.fetch(...args), staleTime: decl.staleTime };
}

export function useResourceQuery<A extends unknown[], T>(decl: QueryDecl<A, T>, ...args: A) {
  return useQuery({ ...resourceOptions(decl, args), placeholderData: decl.keepPrevious ? keepPreviousData : undefined });
}

/** Asks for a declared query ahead of the component that reads it, under the same key and freshness. */
export function prefetchResource<A extends unknown[], T>(client: QueryClient, decl: QueryDecl<A, T>, ...args: A): Promise<void> {
  return client.prefetchQuery(resourceOptions(decl, args));
}

/** A notice: its title and, when it has one, its description. */
export type Notice = readonly [title: string, description?: string];

export interface WriteDecl<V, R = unknown, C = undefined> {
  /** Sends the write; `context` is what the hook was made with (an edited record's id). */
  send: (value: V, context: C) => Promise<R>;
  success?: Notice;
  /**
   * [title, fallback]: the notice shows the failure's own text, else its message, else the fallback;
   * or a function choosing the notice (null for none).
   */
  failure?: readonly [title: string, fallback: string] | ((reason: unknown) => Notice | null);
  /** Query keys (prefixes) refreshed after a success, one after the other. */
  refresh?: readonly QueryKey[];
  /** Whether the write's promise waits for the refreshes (default true); a failed refresh never fails the write. */
  awaitRefresh?: boolean;
  /** Shows the success notice after the refreshes instead of before them. */
  noticeAfterRefresh?: boolean;
}

/**
 * The text a failure notice shows: a server's refusal in words (its JSON never shown), else the
 * command's own text, else a message, else the fallback.
 */
export function failureText(reason: unknown, fallback: string): string {
  const refused = refusalText(reason);
  if (refused) return refused;
  if (typeof reason === "string") return reason;
  if (reason instanceof Error && reason.message) return reason.message;
  if (typeof reason === "object" && reason !== null && "message" in reason) {
    const message = (reason as { message: unknown }).message;
    if (typeof message === "string" && message) return message;
  }
  return fallback;
}

function tell(kind: "success" | "error", notice: Notice | null | undefined) {
  if (!notice) return;
  const [title, description] = notice;
  if (description === undefined) toast[kind](title);
  else toast[kind](title, description);
}

export async function runWrite<V, R, C>(queryClient: QueryClient, decl: WriteDecl<V, R, C>, value: V, context: C): Promise<R> {
  let reply: R;
  try {
    reply = await decl.send(value, context);
  } catch (reason) {
    const { failure } = decl;
    if (typeof failure === "function") tell("error", failure(reason));
    else if (failure) tell("error", [failure[0], failureText(reason, failure[1])]);
    throw reason;
  }
  const { refresh = [], awaitRefresh = true, noticeAfterRefresh = false } = decl;
  if (!noticeAfterRefresh) tell("success", decl.success);
  for (const queryKey of refresh) {
    const done = queryClient.invalidateQueries({ queryKey });
    if (awaitRefresh) await done;
  }
  if (noticeAfterRefresh) tell("success", decl.success);
  return reply;
}

// Loose on purpose: each write keeps its own value, reply and context types in `Writes`.
// eslint-disable-next-line @typescript-eslint/no-explicit-any
type AnyWrite<C> = WriteDecl<any, any, C>;

export type WriteHandles<W extends Record<string, AnyWrite<C>>, C> = {
  [K in keyof W]: W[K] extends WriteDecl<infer V, infer R, C> ? UseMutationResult<R, unknown, V> : never;
};

/**
 * The mutation handles of a group of declared writes. The group is fixed for the life of the
 * component, so the same hooks run in the same order at every render.
 */
export function useWrites<W extends Record<string, AnyWrite<C>>, C = undefined>(writes: W, context?: C): WriteHandles<W, C> {
  const queryClient = useQueryClient();
  const handles: Record<string, unknown> = {};
  for (const name of Object.keys(writes)) {
    const decl = writes[name];
    // eslint-disable-next-line react-hooks/rules-of-hooks -- the group's keys never change
    handles[name] = useMutation({ mutationFn: (value: unknown) => runWrite(queryClient, decl, value, context as C) });
  }
  return handles as WriteHandles<W, C>;
}

/** Declares a group of writes with their types checked, for `useWrites`. */
export function defineWrites<C = undefined>() {
  return <W extends Record<string, AnyWrite<C>>>(writes: W) => writes;
}
