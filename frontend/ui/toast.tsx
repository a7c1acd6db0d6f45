// One notification facility for the whole front end: `toast` may be called from anywhere, also
// outside components; the one mounted `Toaster` shows what it is sent. Nothing is queued: a
// notification sent while no Toaster listens is lost.
import { useEffect, useState, type ComponentType } from "react";

import type { ToastKind, ToastMessage } from "./toastMessage";

export type { ToastKind, ToastMessage };

type Listener = (toast: Omit<ToastMessage, "id">) => void;

const listeners: Listener[] = [];

function send(type: ToastKind, message: string, description?: string): void {
  for (const listener of [...listeners]) listener({ type, message, description });
}

export const toast = {
  success: (message: string, description?: string) => send("success", message, description),
  error: (message: string, description?: string) => send("error", message, description),
  warning: (message: string, description?: string) => send("warning", message, description),
  info: (message: string, description?: string) => send("info", message, description),
};

export const TOAST_DURATION_MS = 5000;

function makeId(): string {
  return Math.random().toString(36).substring(2, 11);
}

export function Toaster() {
  const [items, setItems] = useState<ToastMessage[]>([]);

  useEffect(() => {
    const timers = new Set<ReturnType<typeof setTimeout>>();
    const listener: Listener = (t) => {
      const id = makeId();
      setItems((prev) => [{ ...t, id }, ...prev]);
      const timer = setTimeout(() => {
        timers.delete(timer);
        setItems((prev) => prev.filter((item) => item.id !== id));
      }, TOAST_DURATION_MS);
      timers.add(timer);
    };
    listeners.push(listener);
    return () => {
      const at = listeners.indexOf(listener);
      if (at >= 0) listeners.splice(at, 1);
      for (const timer of timers) clearTimeout(timer);
    };
  }, []);

  // The stack and its animations are their own chunk, fetched with the first notification:
  // nothing of it is needed before one arrives. What arrives meanwhile waits in the state.
  const [Stack, setStack] = useState<ComponentType<{ items: ToastMessage[] }> | null>(null);
  const wanted = items.length > 0;
  useEffect(() => {
    if (!wanted || Stack) return;
    let active = true;
    import("./toastStack")
      .then((m) => {
        if (active) setStack(() => m.ToastStack);
      })
      .catch((err: unknown) => console.error("Loading the notifications failed", err));
    return () => {
      active = false;
    };
  }, [wanted, Stack]);

  return Stack ? <Stack items={items} /> : null;
}
