import { describe, expect, it } from "vitest";
import { compactFigureText, compactPhone, formatIDR, formatRupiah, parseDigits, stripBrackets } from "./format";

describe("formatRupiah", () => {
  it.each([
    [0, "Rp 0"],
    [null, "Rp 0"],
    [undefined, "Rp 0"],
    [-1, "Rp 0"],
    ["abc", "Rp 0"],
    [Number.NaN, "Rp 0"],
    [2500, "Rp 2.500"],
    ["2500", "Rp 2.500"],
    [999.5, "Rp 1.000"],
    [1234567, "Rp 1.234.567"],
  ])("formats %s as %s with plain spaces", (amount, expected) => {
    const text = formatRupiah(amount as number);
    expect(text).toBe(expected);
    expect(text).not.toContain("\u00a0");
  });
});

describe("formatIDR", () => {
  it("keeps the locale's no-break space and the minus sign", () => {
    expect(formatIDR(2500)).toBe("Rp\u00a02.500");
    expect(formatIDR(-2500)).toMatch(/^-Rp\u00a02\.500$|^Rp\u00a0-2\.500$/);
  });
});

describe("parseDigits", () => {
  it.each([
    ["Rp 2.500", 2500],
    ["", 0],
    ["abc", 0],
    ["-12", 12],
    ["12,5", 125],
  ])("reads %j as %d", (text, expected) => {
    expect(parseDigits(text)).toBe(expected);
  });
});

describe("stripBrackets", () => {
  it.each([
    ["Infaq (Jumat)", "Infaq Jumat"],
    ["<b>{x}[y]</b>", "bxy/b"],
    ["<b>Kipas</b> (Lantai 2) [baru] {x}", "bKipas/b Lantai 2 baru x"],
    ['Rp 5.000, 50% / "ok"', 'Rp 5.000, 50% / "ok"'],
  ])("%j keeps %j", (typed, kept) => {
    expect(stripBrackets(typed)).toBe(kept);
  });
});

describe("compactPhone", () => {
  it.each([
    { typed: "0812-3456-7890", kept: "081234567890" },
    { typed: "+62 812-3456-7890", kept: "081234567890" },
    { typed: "62 812 3456 7890", kept: "081234567890" },
    { typed: "(022) 765.4321", kept: "0227654321" },
    { typed: "+62", kept: "+62" },
    { typed: "0812 abc", kept: "0812abc" },
    { typed: "", kept: "" },
  ])("$typed is kept as $kept", ({ typed, kept }) => {
    expect(compactPhone(typed)).toBe(kept);
  });
});

describe("compactFigureText", () => {
  it.each([
    ["Rp 1.012.004.481.488", "Rp 1,01\u00a0T"],
    ["+Rp\u00a01.000.000.784.000", "+Rp\u00a01\u00a0T"],
    // Cut down, never rounded up past what the figure is.
    ["Rp 999.999.999.999", "Rp 999,99\u00a0M"],
    ["-Rp 12.500.000", "-Rp 12,5\u00a0jt"],
    ["Rp 999.999", null],
    ["12 Orang", null],
  ])("%s → %s", (text, short) => {
    expect(compactFigureText(text)).toBe(short);
  });
});
