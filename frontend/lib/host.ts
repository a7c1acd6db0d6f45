// The only module that talks to the desktop host. Everything else in the front end calls these
// bindings, so a change of the bridge touches this file alone.

export interface SorvekIpc {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  transformCallback(fn: (payload: unknown) => void): number;
  unregisterCallback(id: number): void;
}

declare global {
  interface Window {
    __SORVEK_IPC__?: SorvekIpc;
  }
}

/** What every rejected call gives when the page runs outside the desktop window (a plain browser). */
export const NO_HOST_TEXT = "Aplikasi desktop tidak terhubung: halaman ini dibuka di luar jendela Sorvek.";

const WINDOW_LABEL = "main";

function bridge(): SorvekIpc | undefined {
  return typeof window === "undefined" ? undefined : window.__SORVEK_IPC__;
}

// The bridge rejects with a text; a thrown Error (from the bridge script itself) is turned into
// its message so that callers always receive a string.
function asText(reason: unknown): unknown {
  if (reason instanceof Error) return reason.message;
  return reason;
}

/**
 * Calls one host command. Resolves with its JSON value; rejects with the command's error text, or
 * with the shell's own text when it refuses the call.
 */
export async function invokeCommand<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const ipc = bridge();
  if (!ipc) throw NO_HOST_TEXT;
  try {
    return (await ipc.invoke(cmd, args)) as T;
  } catch (reason) {
    throw asText(reason);
  }
}

export interface HostEvent<T = unknown> {
  event: string;
  id: number;
  payload: T;
}

export type UnlistenFn = () => Promise<void>;

/**
 * Subscribes to a host event for any target. Resolves with the unsubscribe function once the host
 * has registered the listener.
 */
export async function listenEvent<T = unknown>(event: string, handler: (event: HostEvent<T>) => void): Promise<UnlistenFn> {
  const ipc = bridge();
  if (!ipc) throw NO_HOST_TEXT;
  const callbackId = ipc.transformCallback((raw) => handler(raw as HostEvent<T>));
  let eventId: number;
  try {
    eventId = await invokeCommand<number>("plugin:event|listen", {
      event,
      target: { kind: "Any" },
      handler: callbackId,
    });
  } catch (reason) {
    ipc.unregisterCallback(callbackId);
    throw reason;
  }
  let released = false;
  return async () => {
    if (released) return;
    released = true;
    // Unregister first: once the subscriber is gone no late event may reach its handler.
    ipc.unregisterCallback(callbackId);
    await invokeCommand("plugin:event|unlisten", { event, eventId });
  };
}

// ---- Window ---------------------------------------------------------------------------------

export function minimizeWindow(): Promise<void> {
  return invokeCommand("plugin:window|minimize", { label: WINDOW_LABEL });
}

export function toggleMaximizeWindow(): Promise<void> {
  return invokeCommand("plugin:window|toggle_maximize", { label: WINDOW_LABEL });
}

/** Raises the window's close request; the host's close handler decides what follows. */
export function closeWindow(): Promise<void> {
  return invokeCommand("plugin:window|close", { label: WINDOW_LABEL });
}

export type WindowTheme = "light" | "dark";

/** Sets the native window theme; null returns it to the system's. */
export function setWindowTheme(value: WindowTheme | null): Promise<void> {
  return invokeCommand("plugin:window|set_theme", { label: WINDOW_LABEL, value });
}

function onDragRegionMouseDown(e: { button: number; detail: number; target: EventTarget | null; currentTarget: EventTarget | null }): void {
  // Only a press on the region itself moves the window: buttons inside it keep their clicks.
  if (e.button !== 0 || e.target !== e.currentTarget) return;
  const cmd = e.detail === 2 ? "plugin:window|internal_toggle_maximize" : "plugin:window|start_dragging";
  invokeCommand(cmd, { label: WINDOW_LABEL }).catch((err: unknown) => {
    console.error("Window drag failed:", err);
  });
}

/**
 * Props that make an element a drag region of the undecorated window: pressing and dragging moves
 * the window, a double press toggles maximize. Children that should act as part of the region
 * need `pointer-events: none`.
 */
export const windowDragRegion = {
  "data-window-drag-region": "",
  onMouseDown: onDragRegionMouseDown,
} as const;

// ---- Dialogs --------------------------------------------------------------------------------

export type DialogKind = "info" | "warning" | "error";

export interface MessageDialogOptions {
  title?: string;
  kind?: DialogKind;
  okLabel?: string;
  cancelLabel?: string;
}

/** Shows a native message box; resolves with the label of the button pressed. */
export function showMessageDialog(message: string, options: MessageDialogOptions = {}): Promise<string> {
  const args: Record<string, unknown> = { message };
  for (const key of ["title", "kind", "okLabel", "cancelLabel"] as const) {
    if (options[key] !== undefined) args[key] = options[key];
  }
  return invokeCommand<string>("plugin:dialog|message", args);
}

/** Asks a yes-or-no question; true exactly when the OK button was pressed. */
export async function askDialog(message: string, options: MessageDialogOptions = {}): Promise<boolean> {
  // Both labels are always sent, so the answer can be compared with a label we know.
  const okLabel = options.okLabel ?? "Ya";
  const cancelLabel = options.cancelLabel ?? "Tidak";
  const answer = await showMessageDialog(message, { ...options, okLabel, cancelLabel });
  return answer === okLabel;
}

// ---- Updater and process ------------------------------------------------------------------

interface UpdateMetadata {
  rid: number;
  currentVersion: string;
  version: string;
  date?: string | null;
  body?: string | null;
  rawJson?: unknown;
}

export interface AvailableUpdate {
  available: true;
  version: string;
  currentVersion: string;
  date: string | null;
  body: string | null;
  /** The host's handle of this update, used to download and install it. */
  rid: number;
}

/** Resolves with the newer release when one is offered, null otherwise. */
export async function checkForUpdate(): Promise<AvailableUpdate | null> {
  const meta = await invokeCommand<UpdateMetadata | null>("plugin:updater|check", {});
  if (!meta) return null;
  return {
    available: true,
    version: meta.version,
    currentVersion: meta.currentVersion,
    date: meta.date ?? null,
    body: meta.body ?? null,
    rid: meta.rid,
  };
}

/** Downloads, verifies and installs the update; on success the host ends the process. */
export function downloadAndInstallUpdate(update: AvailableUpdate): Promise<void> {
  return invokeCommand("plugin:updater|download_and_install", { rid: update.rid });
}

export function relaunchApp(): Promise<void> {
  return invokeCommand("plugin:process|restart", {});
}
