import { describe, expect, it } from "vitest";
import { settlingSpringEasing, springEasing, springEntry } from "./springEasing";

const stops = (easing: string) =>
  easing
    .replace(/^linear\(|\)$/g, "")
    .split(", ")
    .map(Number);

describe("settlingSpringEasing", () => {
  it("rises from 0 to 1 without passing it, fast at first and settling at the end", () => {
    const s = stops(settlingSpringEasing(40));
    expect(s).toHaveLength(41);
    expect([s[0], s[40]]).toEqual([0, 1]);
    for (let i = 1; i < s.length; i++) expect(s[i]).toBeGreaterThanOrEqual(s[i - 1]);
    expect(Math.max(...s)).toBe(1);
    // Critically damped: 1 - (1 + u/2) e^(-u/2) halfway, and within 0.2 % one step before the end.
    expect(s[20]).toBeCloseTo(0.9445, 3);
    expect(s[39]).toBeGreaterThan(0.998);
  });
});

describe("springEasing", () => {
  it("follows an underdamped spring: past the target once by a little, then settled", () => {
    // Damping 30 and stiffness 300: a damping ratio of about 0.87, an overshoot of about 0.5 %.
    const { easing, ms } = springEasing(300, 30);
    const s = stops(easing);
    expect([s[0], s[s.length - 1]]).toEqual([0, 1]);
    expect(Math.max(...s)).toBeGreaterThan(1);
    expect(Math.max(...s)).toBeLessThan(1.01);
    expect(ms).toBeGreaterThan(400);
    expect(ms).toBeLessThan(600);
  });

  it("never passes the target when damped critically or more", () => {
    for (const damping of [2 * Math.sqrt(300), 60]) {
      const s = stops(springEasing(300, damping).easing);
      expect(Math.max(...s)).toBe(1);
      for (let i = 1; i < s.length; i++) expect(s[i]).toBeGreaterThanOrEqual(s[i - 1]);
    }
  });
});

describe("springEntry", () => {
  // The spring stepped through time on its own, as Motion's would move: where it is (0 at the
  // start, 1 in place) at each of `times` seconds, and the last moment it moves beyond Motion's rest
  // thresholds for a slide of `distance` px and the fade beside it.
  function stepped(stiffness: number, damping: number, distance: number, times: number[]) {
    let x = 1;
    let v = 0;
    let t = 0;
    let movingUntil = 0;
    const at: number[] = [];
    const dt = 1e-5;
    for (const until of times) {
      while (t < until) {
        v += (-stiffness * x - damping * v) * dt;
        x += v * dt;
        t += dt;
        if (Math.abs(x * distance) > 0.5 || Math.abs(v * distance) > 2 || Math.abs(x) > 0.005 || Math.abs(v) > 0.01) movingUntil = t;
      }
      at.push(1 - x);
    }
    return { at, ms: movingUntil * 1000 };
  }

  it.each([
    { kind: "overdamped (the sign-in panel's)", stiffness: 120, damping: 25, distance: 100 },
    { kind: "underdamped", stiffness: 300, damping: 30, distance: 450 },
    { kind: "critically damped", stiffness: 100, damping: 20, distance: 100 },
  ])("runs an $kind spring as Motion would and for as long", ({ stiffness, damping, distance }) => {
    const { easing, ms } = springEntry(stiffness, damping, distance, 64);
    const s = stops(easing);
    const times = s.map((_, i) => ((ms / 1000) * i) / 64);
    const reference = stepped(stiffness, damping, distance, [...times, 10]);
    expect(Math.abs(ms - reference.ms)).toBeLessThanOrEqual(2);
    s.slice(0, -1).forEach((stop, i) => expect(stop).toBeCloseTo(reference.at[i], 3));
    expect(s[64]).toBe(1);
  });
});
