// A dot that pulses while it is on screen (a "Pending" pill's): its opacity falls to half at
// mid-cycle and comes back, every 2 s, in two steps. A CSS animation, even one in steps, has the
// web view restyle its element in every frame, and a window painted by the CPU paints each of
// them: a smooth pulse cost a third of a core. One clock, shared by every dot on the page, flips
// one attribute on the document's root once a second, and the style sheet dims every dot under it
// (`[data-pulse-dim] [data-pulse-dot]`, shell/index.css): one change a tick for the whole page,
// however many dots it shows. The clock stops when the last dot is gone.
import { useLayoutEffect } from "react";

export const PULSE_STEP_MS = 1000;
/** The root's attribute that dims every dot while it is set. */
export const PULSE_DIM_ATTRIBUTE = "data-pulse-dim";

let count = 0;
let clock: ReturnType<typeof setInterval> | null = null;

function step(): void {
  document.documentElement.toggleAttribute(PULSE_DIM_ATTRIBUTE);
}

function join(): void {
  count += 1;
  clock ??= setInterval(step, PULSE_STEP_MS);
}

function leave(): void {
  count -= 1;
  if (count === 0 && clock !== null) {
    clearInterval(clock);
    clock = null;
    document.documentElement.removeAttribute(PULSE_DIM_ATTRIBUTE);
  }
}

/** The pulsing dot; its size, shape and colour come from `className`. */
export function PulseDot({ className }: { className?: string }) {
  useLayoutEffect(() => {
    join();
    return leave;
  }, []);
  return <span aria-hidden data-pulse-dot className={className} />;
}
