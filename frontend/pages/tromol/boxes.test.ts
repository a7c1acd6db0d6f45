import { describe, expect, it } from "vitest";
import { boxMatches, readTromolBoxes, sortBoxes, tromolInputPath, type TromolBox } from "./boxes";

function box(name: string, created_at = "2025-01-01 00:00:00", extra: Partial<TromolBox> = {}) {
  return { id: name, name, qr_code: "", location: null, status: "active", created_at, ...extra };
}

const time = (text: string) => Date.parse(text.replace(" ", "T") + "Z");

describe("charity-box list", () => {
  it("sorts names locale-aware, both ways", () => {
    const boxes = [box("Gamma"), box("alpha"), box("Beta")];
    expect(sortBoxes(boxes, "a-z", "terbaru", time).map((b) => b.name)).toEqual(["alpha", "Beta", "Gamma"]);
    expect(sortBoxes(boxes, "z-a", "terbaru", time).map((b) => b.name)).toEqual(["Gamma", "Beta", "alpha"]);
  });

  it("orders boxes of one name by date only among themselves", () => {
    const boxes = [
      box("Kotak", "2025-01-01 08:00:00", { id: "old" }),
      box("Kotak", "2025-06-01 08:00:00", { id: "new" }),
      box("Kotak", "bukan tanggal", { id: "broken" }),
      box("Amal", "2020-01-01 08:00:00", { id: "amal" }),
    ];
    expect(sortBoxes(boxes, "a-z", "terbaru", time).map((b) => b.id)).toEqual(["amal", "new", "old", "broken"]);
    expect(sortBoxes(boxes, "a-z", "terlama", time).map((b) => b.id)).toEqual(["amal", "broken", "old", "new"]);
  });

  it.each([
    ["trm-00", true],
    ["QRIS", false],
    ["serambi", true],
    ["jumat", true],
    ["", true],
    ["gudang", false],
  ])("search %j finds the box: %s", (search, found) => {
    const b = box("Kotak Jumat", undefined, { qr_code: "TRM-002", location: "Serambi" });
    expect(boxMatches(b, search)).toBe(found);
  });

  it("never matches on a missing location", () => {
    expect(boxMatches(box("Kotak", undefined, { location: null }), "null")).toBe(false);
  });

  it.each([
    ["no data", {}],
    ["a text instead of a list", { data: { tromolBoxes: "banyak" } }],
    ["an object instead of a list", { data: { tromolBoxes: { a: 1 } } }],
    ["null", null],
  ])("reads %s as no boxes", (_, body) => {
    expect(readTromolBoxes(body)).toEqual([]);
  });

  it("reads missing or odd texts as empty and drops entries that are not boxes", () => {
    const boxes = readTromolBoxes({
      data: { tromolBoxes: [{ id: 7, name: null, qr_code: 12, status: "active" }, "x", null] },
    });
    expect(boxes).toEqual([{ id: "7", name: "", qr_code: "", location: null, status: "active", created_at: "" }]);
  });

  it("puts an id into the input path as one segment", () => {
    expect(tromolInputPath("a/b?c#d")).toBe("/tromol/a%2Fb%3Fc%23d/input");
  });
});
