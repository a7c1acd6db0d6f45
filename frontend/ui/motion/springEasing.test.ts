import { describe, expect, it } from "vitest";
import { settlingSpringEasing } from "./springEasing";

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
