import { describe, expect, it } from "vitest";
import { initialPeriod, isMonthText, isYearText, monthLabel, monthOptionValue, monthOptions, yearOptions } from "./period";

describe("report period", () => {
  it.each([
    ["1", true],
    ["01", true],
    ["12", true],
    ["0", false],
    ["13", false],
    ["001", false],
    ["1a", false],
    ["", false],
    [" 3", false],
  ])("month %j is sound: %s", (text, sound) => {
    expect(isMonthText(text)).toBe(sound);
  });

  it.each([
    ["2025", true],
    ["025", false],
    ["20255", false],
    ["20x5", false],
  ])("year %j is sound: %s", (text, sound) => {
    expect(isYearText(text)).toBe(sound);
  });

  const now = new Date(2026, 11, 16, 13, 0, 0);

  it.each([
    ["month=02&year=2024", { month: "02", year: "2024" }],
    ["month=3&year=2031", { month: "3", year: "2031" }],
    ["", { month: "12", year: "2026" }],
    ["month=13&year=2024", { month: "12", year: "2024" }],
    ["month=05&year=24", { month: "05", year: "2026" }],
    ["month=05%26x%3D1&year=2024", { month: "12", year: "2024" }],
  ])("the address %j starts on %j", (query, period) => {
    expect(initialPeriod(new URLSearchParams(query), now)).toEqual(period);
  });

  it("names every month in Indonesian and offers five years around now", () => {
    expect(monthOptions.map((o) => o.label)).toEqual([
      "Januari",
      "Februari",
      "Maret",
      "April",
      "Mei",
      "Juni",
      "Juli",
      "Agustus",
      "September",
      "Oktober",
      "November",
      "Desember",
    ]);
    expect(monthLabel("2")).toBe("Februari");
    expect([monthOptionValue("3"), monthOptionValue("03"), monthOptionValue("12"), monthOptionValue("13")]).toEqual(["03", "03", "12", ""]);
    expect(monthLabel("00")).toBe("");
    expect(yearOptions(now).map((o) => o.value)).toEqual(["2024", "2025", "2026", "2027", "2028"]);
  });
});
