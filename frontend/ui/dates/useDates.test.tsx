import { afterEach, describe, expect, it, vi } from "vitest";
import { renderHook } from "@testing-library/react";
import "./locale";
import { formatHijri, HIJRI_FALLBACK, useDates } from "./useDates";

describe("useDates", () => {
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it("gives the Indonesian Gregorian date and a Hijri date with one trailing H", () => {
    vi.useFakeTimers({ now: new Date(2025, 2, 14, 10, 0, 0), toFake: ["Date"] });
    const { result } = renderHook(() => useDates());
    expect(result.current.masehiDateStr).toBe("Jumat, 14 Maret 2025");
    expect(result.current.hijriDate).toMatch(/1446 H$/);
    expect(result.current.hijriDate).not.toMatch(/H H$/);
  });

  it.each([
    ["14 Ramadan 1446 H", "14 Ramadan 1446 H"],
    ["14 Ramadan 1446 h", "14 Ramadan 1446 H"],
    ["14 Ramadan 1446", "14 Ramadan 1446 H"],
  ])("normalises the platform's %j to %j", (platform, expected) => {
    vi.spyOn(Intl, "DateTimeFormat").mockImplementation(function () {
      return { format: () => platform } as unknown as Intl.DateTimeFormat;
    });
    expect(formatHijri(new Date())).toBe(expected);
  });

  it("falls back when the calendar is not available, while the Gregorian date still shows", () => {
    vi.useFakeTimers({ now: new Date(2025, 2, 14), toFake: ["Date"] });
    vi.spyOn(Intl, "DateTimeFormat").mockImplementation(function () {
      throw new RangeError("Invalid calendar");
    });
    const { result } = renderHook(() => useDates());
    expect(result.current.hijriDate).toBe(HIJRI_FALLBACK);
    expect(result.current.masehiDateStr).toBe("Jumat, 14 Maret 2025");
  });
});
