import { useEffect, useState } from "react";

/**
 * False until the component has been drawn once; true from a task after that first drawing, or
 * `laterMs` after it.
 */
export function useAfterFirstDrawing(laterMs = 0): boolean {
  const [drawn, setDrawn] = useState(false);
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    // The frame callback runs just before the first drawing; the timer fires once it is done.
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => setDrawn(true), laterMs);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [laterMs]);
  return drawn;
}

/**
 * 0 at the first drawing, then one more after each drawing up to `last`: a component drawn in
 * stages gives each stage a frame of its own.
 */
export function useDrawingStages(last: number): number {
  const [stage, setStage] = useState(0);
  useEffect(() => {
    if (stage >= last) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => setStage((s) => Math.min(s + 1, last)));
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [stage, last]);
  return stage;
}
