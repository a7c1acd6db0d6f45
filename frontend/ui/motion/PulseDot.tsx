// A dot that pulses while it is on screen (a "Pending" pill's): its opacity falls to half at
// mid-cycle and comes back, every 2 s, in two steps. A CSS animation, even one in steps, has the
// web view restyle its element in every frame, and a window painted by the CPU paints each of
// them: a smooth pulse cost a third of a core. One clock, shared by every dot on the page, steps
// them all in the same frame once a second, and stops when the last dot is gone.
import { useLayoutEffect, useRef } from "react";

export const PULSE_STEP_MS = 1000;

const dots = new Set<HTMLElement>();
let dim = false;
let clock: ReturnType<typeof setInterval> | null = null;

function show(dot: HTMLElement): void {
  dot.style.opacity = dim ? "0.5" : "";
}

function step(): void {
  dim = !dim;
  for (const dot of dots) show(dot);
}

function join(dot: HTMLElement): void {
  dots.add(dot);
  show(dot);
  clock ??= setInterval(step, PULSE_STEP_MS);
}

function leave(dot: HTMLElement): void {
  dots.delete(dot);
  if (dots.size === 0 && clock !== null) {
    clearInterval(clock);
    clock = null;
    dim = false;
  }
}

/** The pulsing dot; its size, shape and colour come from `className`. */
export function PulseDot({ className }: { className?: string }) {
  const ref = useRef<HTMLSpanElement>(null);
  useLayoutEffect(() => {
    const dot = ref.current;
    if (!dot) return;
    join(dot);
    return () => leave(dot);
  }, []);
  return <span ref={ref} aria-hidden data-pulse-dot className={className} />;
}
