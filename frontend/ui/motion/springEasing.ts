// A spring without bounce as a CSS easing, for transitions that CSS runs (no script per frame).

/**
 * A critically damped spring from rest, ending within 0.1 % of its place at the end of its
 * duration (the spring that Motion makes of a duration and a bounce of 0), sampled at `steps`
 * equal intervals as a `linear()` easing. It never passes its target.
 */
export function settlingSpringEasing(steps = 40): string {
  // e^-u (1 + u) = 0.001: how far the spring's undamped frequency carries it in its duration.
  const u = 9.2334;
  const stops = Array.from({ length: steps + 1 }, (_, i) => {
    const p = (u * i) / steps;
    return i === steps ? 1 : 1 - (1 + p) * Math.exp(-p);
  });
  return `linear(${stops.map((v) => Number(v.toFixed(4))).join(", ")})`;
}
