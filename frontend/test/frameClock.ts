// jsdom runs every animation frame off one Node interval, started by the first callback that waits.
// Motion holds jsdom's requestAnimationFrame from load, so a frame it asks for while a test fakes
// timers starts that interval on the fake clock; useRealTimers drops it and no frame runs again in
// the file: Headless UI transitions never end, dialogs never leave. Here each frame gets its own
// timer on the real clock, so nothing a fake clock swallowed outlives it. Imported before anything
// that reads requestAnimationFrame at load.
const realSetTimeout = globalThis.setTimeout.bind(globalThis);
const realClearTimeout = globalThis.clearTimeout.bind(globalThis);
const pending = new Map<number, ReturnType<typeof setTimeout>>();
let lastId = 0;

window.requestAnimationFrame = (callback: FrameRequestCallback) => {
  const id = ++lastId;
  pending.set(
    id,
    realSetTimeout(() => {
      pending.delete(id);
      // A frame due after the file's environment was torn down has no document left to draw on.
      if (typeof document === "undefined") return;
      callback(performance.now());
    }, 1000 / 60),
  );
  return id;
};

window.cancelAnimationFrame = (id: number) => {
  const timer = pending.get(id);
  if (timer === undefined) return;
  realClearTimeout(timer);
  pending.delete(id);
};

// Frames still waiting when a file ends belong to components that are gone.
export function cancelPendingFrames() {
  for (const timer of pending.values()) realClearTimeout(timer);
  pending.clear();
}
