import { describe, expect, it } from "vitest";
import { settlingSpringEasing, springEasing } from "./springEasing";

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
