// A stand-in for the desktop shell's bridge: commands are answered by handlers a test sets, and
// host events are delivered through the same callback road the shell uses.
import type { SorvekIpc } from "../lib/host";

export type CommandHandler = (args: Record<string, unknown>) => unknown;

export interface FakeBridge {
  /** Every call in order, plugin calls included. */
  calls: Array<{ cmd: string; args: Record<string, unknown> }>;
  /** Answers a command: the handler's value resolves, a thrown value rejects. */
  on(cmd: string, handler: CommandHandler): void;
  /** Delivers a host event to every listener of that name. */
  emit(event: string, payload?: unknown): void;
  callsOf(cmd: string): Array<Record<string, unknown>>;
  listenerCount(event: string): number;
}

export function installFakeBridge(handlers: Record<string, CommandHandler> = {}): FakeBridge {
  const table = new Map<string, CommandHandler>(Object.entries(handlers));
  const callbacks = new Map<number, (payload: unknown) => void>();
  const listeners = new Map<number, { event: string; handler: number }>();
  let nextCallback = 1;
  let nextListener = 1;
  const calls: FakeBridge["calls"] = [];

  const builtins: Record<string, CommandHandler> = {
    "plugin:event|listen": (args) => {
      const id = nextListener++;
      listeners.set(id, { event: String(args.event), handler: Number(args.handler) });
      return id;
    },
    "plugin:event|unlisten": (args) => {
      listeners.delete(Number(args.eventId));
      return null;
    },
  };

  const ipc: SorvekIpc = {
    invoke(cmd, args = {}) {
      calls.push({ cmd, args });
      const handler = table.get(cmd) ?? builtins[cmd];
      if (!handler) {
        return cmd.startsWith("plugin:") ? Promise.resolve(null) : Promise.reject(`Command ${cmd} not found`);
      }
      try {
        return Promise.resolve(handler(args));
      } catch (err) {
        return Promise.reject(err);
      }
    },
    transformCallback(fn) {
      const id = nextCallback++;
      callbacks.set(id, fn);
      return id;
    },
    unregisterCallback(id) {
      callbacks.delete(id);
    },
  };
  window.__SORVEK_IPC__ = ipc;

  return {
    calls,
    on(cmd, handler) {
      table.set(cmd, handler);
    },
    emit(event, payload = null) {
      for (const [id, l] of [...listeners]) {
        if (l.event !== event) continue;
        callbacks.get(l.handler)?.({ event, id, payload });
      }
    },
    callsOf(cmd) {
      return calls.filter((c) => c.cmd === cmd).map((c) => c.args);
    },
    listenerCount(event) {
      return [...listeners.values()].filter((l) => l.event === event && callbacks.has(l.handler)).length;
    },
  };
}
