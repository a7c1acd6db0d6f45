import { afterEach, describe, expect, it, vi } from "vitest";
import css from "../index.css?raw";
import { springEntry } from "../../ui/motion/springEasing";
import {
  continueSignInEntry,
  forgetIndexPageEntry,
  handOverSignInEntry,
  noteIndexPageEntry,
  SIGN_IN_FROM,
  SIGN_IN_SPRING,
} from "./signInEntry";

describe("the sign-in panel's entry", () => {
  it("is run by the style sheet as the declared spring, from the declared start, for as long as Motion would run it", () => {
    const rule = /\.sign-in-entry\s*\{\s*animation:\s*sign-in-entry\s+(\d+)ms\s+(linear\([^)]*\))\s+backwards;\s*\}/.exec(css);
    const from = /@keyframes sign-in-entry\s*\{\s*from\s*\{\s*opacity:\s*([\d.]+);\s*transform:\s*translateX\((-?[\d.]+)px\);/.exec(css);
    expect(rule).not.toBeNull();
    expect(from).not.toBeNull();
    const spring = springEntry(SIGN_IN_SPRING.stiffness, SIGN_IN_SPRING.damping, Math.abs(SIGN_IN_FROM.x));
    expect({ ms: Number(rule?.[1]), easing: rule?.[2].replace(/\s+/g, " ") }).toEqual(spring);
    expect({ opacity: Number(from?.[1]), x: Number(from?.[2]) }).toEqual(SIGN_IN_FROM);
  });
});

describe("continueSignInEntry", () => {
  afterEach(() => {
    forgetIndexPageEntry();
    vi.restoreAllMocks();
  });

  // jsdom runs no animations: each element answers one CSS animation of its own.
  function animated(element: HTMLElement, animationName: string, startTime: number | null, ready = Promise.resolve()) {
    const animation = { animationName, startTime, ready: ready.then(() => animation) } as unknown as CSSAnimation;
    element.getAnimations = () => [animation];
    return animation;
  }

  function indexPage(startTime: number | null, ready?: Promise<void>) {
    const root = document.createElement("div");
    const panel = document.createElement("div");
    panel.className = "sign-in-entry";
    root.append(panel);
    return { root, entry: animated(panel, "sign-in-entry", startTime, ready) };
  }

  it("starts the panel's entry when the index page's started, and only the first panel's", () => {
    noteIndexPageEntry(indexPage(412.5).root);
    const first = animated(document.createElement("div"), "sign-in-entry", 980);
    const firstPanel = document.createElement("div");
    firstPanel.getAnimations = () => [{ animationName: "focus-ring", startTime: 700 } as unknown as CSSAnimation, first];
    continueSignInEntry(firstPanel);
    expect(first.startTime).toBe(412.5);

    const laterPanel = document.createElement("div");
    const later = animated(laterPanel, "sign-in-entry", 5000);
    continueSignInEntry(laterPanel);
    expect(later.startTime).toBe(5000);
  });

  it("takes the index page's start from when its entry begins, if that comes before the first render", async () => {
    let begin = () => {};
    const { root, entry } = indexPage(null, new Promise((resolve) => (begin = resolve)));
    noteIndexPageEntry(root);
    (entry as { startTime: number | null }).startTime = 230;
    begin();
    await entry.ready;
    const panel = document.createElement("div");
    const own = animated(panel, "sign-in-entry", 980);
    continueSignInEntry(panel);
    expect(own.startTime).toBe(230);
  });

  it.each([
    { case: "the page left hands its panel's entry over", left: 640, start: 640 },
    { case: "the page left has no sign-in panel (the approval wait)", left: undefined, start: 0 },
  ])("goes on from the entry handed over within a sign-in when $case, once", ({ left, start }) => {
    const leaving = document.createElement("div");
    if (left !== undefined) animated(leaving, "sign-in-entry", left);
    handOverSignInEntry(left === undefined ? undefined : leaving);
    const returnedTo = document.createElement("div");
    const entry = animated(returnedTo, "sign-in-entry", 9000);
    continueSignInEntry(returnedTo);
    expect(entry.startTime).toBe(start);

    const later = document.createElement("div");
    const laterEntry = animated(later, "sign-in-entry", 12000);
    continueSignInEntry(later);
    expect(laterEntry.startTime).toBe(12000);
  });

  it("lets the entry run from its start once the sign-in that handed it over has settled", () => {
    const leaving = document.createElement("div");
    animated(leaving, "sign-in-entry", 640);
    handOverSignInEntry(leaving);
    forgetIndexPageEntry();
    const panel = document.createElement("div");
    const entry = animated(panel, "sign-in-entry", 9000);
    continueSignInEntry(panel);
    expect(entry.startTime).toBe(9000);
  });

  it.each([
    {
      case: "the index page's entry was replaced before it began",
      note: () => noteIndexPageEntry(indexPage(null, Promise.reject(new DOMException("cancelled", "AbortError"))).root),
    },
    { case: "the index page had no panel", note: () => noteIndexPageEntry(document.createElement("div")) },
    {
      case: "the first render is over",
      note: () => {
        noteIndexPageEntry(indexPage(412.5).root);
        forgetIndexPageEntry();
      },
    },
    {
      case: "the index page's entry began only after the first render",
      note: () => {
        const { root, entry } = indexPage(null);
        noteIndexPageEntry(root);
        forgetIndexPageEntry();
        (entry as { startTime: number | null }).startTime = 230;
      },
    },
  ])("lets the entry run from its start when $case", async ({ note }) => {
    note();
    await Promise.resolve();
    await Promise.resolve();
    const panel = document.createElement("div");
    const entry = animated(panel, "sign-in-entry", 980);
    continueSignInEntry(panel);
    expect(entry.startTime).toBe(980);
  });
});
