import { useEffect, useState } from "react";

/** Runs `run` in a task after the next drawing, or `laterMs` after it; answers its cancel. */
function afterNextDrawing(run: () => void, laterMs = 0): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  // The frame callback runs just before the drawing; the timer fires once it is done.
  const frame = requestAnimationFrame(() => {
    timer = setTimeout(run, laterMs);
  });
  return () => {
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
}

/**
 * False until the component has been drawn once; true from a task after that first drawing, or
 * `laterMs` after it.
 */
export function useAfterFirstDrawing(laterMs = 0): boolean {
  const [drawn, setDrawn] = useState(false);
  useEffect(() => afterNextDrawing(() => setDrawn(true), laterMs), [laterMs]);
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
    return afterNextDrawing(() => setStage((s) => Math.min(s + 1, last)));
  }, [stage, last]);
  return stage;
}
