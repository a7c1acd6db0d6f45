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

/**
 * A spring of the given stiffness and damping (mass 1) released from rest towards its target, as a
 * CSS `linear()` easing and the time it takes to come within 0.1 % of its place for good. An
 * underdamped spring overshoots a little, as it would under Motion.
 */
export function springEasing(stiffness: number, damping: number, steps = 40): { easing: string; ms: number } {
  const w0 = Math.sqrt(stiffness);
  const zeta = damping / (2 * w0);
  const decay = zeta * w0;
  let at: (t: number) => number;
  let seconds: number;
  if (zeta < 1) {
    const wd = w0 * Math.sqrt(1 - zeta * zeta);
    at = (t) => 1 - Math.exp(-decay * t) * (Math.cos(wd * t) + (decay / wd) * Math.sin(wd * t));
    // The envelope of the swing, e^(-ζω₀t)/√(1-ζ²), falls under 0.001.
    seconds = Math.log(1000 / Math.sqrt(1 - zeta * zeta)) / decay;
  } else {
    // Critically or over-damped: the slower of the two decays decides.
    const slow = w0 * (zeta - Math.sqrt(zeta * zeta - 1));
    at = zeta === 1 ? (t) => 1 - (1 + w0 * t) * Math.exp(-w0 * t) : (t) => 1 - Math.exp(-slow * t);
    seconds = 9.2334 / slow;
  }
  const stops = Array.from({ length: steps + 1 }, (_, i) => (i === steps ? 1 : at((seconds * i) / steps)));
  return { easing: `linear(${stops.map((v) => Number(v.toFixed(4))).join(", ")})`, ms: Math.round(seconds * 1000) };
}

/**
 * The entry of a spring (stiffness, damping, mass 1) released from rest `distance` px from its place,
 * fading in as it goes, as a CSS `linear()` easing over the time Motion would run it: until the
 * slide is within 0.5 px and 2 px/s of its place and the fade within 0.005 and 0.01 a second, where
 * Motion puts the value at rest. CSS then runs the entry without a script per frame, and it can be
 * drawn by the index page before any script is in.
 */
export function springEntry(stiffness: number, damping: number, distance: number, steps = 64): { easing: string; ms: number } {
  const w0 = Math.sqrt(stiffness);
  const zeta = damping / (2 * w0);
  // The share of the way still to go, and its rate of change, `t` seconds after the release.
  let left: (t: number) => [number, number];
  if (zeta < 1) {
    const wd = w0 * Math.sqrt(1 - zeta * zeta);
    const a = zeta * w0;
    left = (t) => {
      const e = Math.exp(-a * t);
      return [e * (Math.cos(wd * t) + (a / wd) * Math.sin(wd * t)), -e * ((a * a) / wd + wd) * Math.sin(wd * t)];
    };
  } else if (zeta === 1) {
    left = (t) => [(1 + w0 * t) * Math.exp(-w0 * t), -w0 * w0 * t * Math.exp(-w0 * t)];
  } else {
    const root = w0 * Math.sqrt(zeta * zeta - 1);
    const r1 = -zeta * w0 + root;
    const r2 = -zeta * w0 - root;
    left = (t) => [
      (r2 * Math.exp(r1 * t) - r1 * Math.exp(r2 * t)) / (r2 - r1),
      (r1 * r2 * (Math.exp(r1 * t) - Math.exp(r2 * t))) / (r2 - r1),
    ];
  }
  const moving = (t: number) => {
    const [x, v] = left(t);
    return Math.abs(x * distance) > 0.5 || Math.abs(v * distance) > 2 || Math.abs(x) > 0.005 || Math.abs(v) > 0.01;
  };
  // The last moment it still moves, on a 1 ms grid (the spring comes to rest within ten seconds).
  let ms = 0;
  for (let t = 1; t <= 10000; t++) if (moving(t / 1000)) ms = t;
  ms += 1;
  const stops = Array.from({ length: steps + 1 }, (_, i) => (i === steps ? 1 : 1 - left((ms / 1000) * (i / steps))[0]));
  return { easing: `linear(${stops.map((v) => Number(v.toFixed(4))).join(", ")})`, ms };
}
