import { render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import indexHtml from "../index.html?raw";
import { installFakeBridge } from "../test/fakeBridge";
import { renderApp, signedOutStatus } from "../test/renderApp";
import { firstFrameMarkup } from "./firstFrame";
import { pageAreaClass } from "./pageArea";
import { THEME_STORAGE_KEY } from "./theme/ThemeProvider";

/** A tree written out so that formatting does not count: tags, attributes (the style as the
 * browser reads it) and texts with their white space collapsed. */
function shape(node: Node): string {
  if (node.nodeType === Node.TEXT_NODE) return (node.textContent ?? "").replace(/\s+/g, " ").trim();
  if (!(node instanceof HTMLElement)) return "";
  const attrs = [...node.attributes]
    .map((a) => `${a.name}=${a.name === "style" ? node.style.cssText : a.value}`)
    .sort()
    .join(" ");
  const children = [...node.childNodes].map(shape).filter(Boolean);
  return `<${node.tagName.toLowerCase()} ${attrs}>${children.join("")}</>`;
}

/** The root as the build fills it (shell/indexPage.test.ts checks the built page holds this markup). */
function indexRoot(): HTMLElement {
  const root = document.createElement("div");
  root.innerHTML = firstFrameMarkup();
  return root;
}

describe("the index page's first frame", () => {
  it("is what the sign-in screen first draws: its backdrop and its panel, which takes no input until React's replaces it", async () => {
    installFakeBridge({ get_auth_status: () => signedOutStatus, start_app_pulse: () => null });
    const { container } = renderApp("/login");
    await screen.findByRole("heading", { name: "Login Akses" });
    const drawn = document.createElement("div");
    drawn.className = pageAreaClass;
    drawn.append(...[...container.childNodes].map((node) => node.cloneNode(true)));

    const index = indexRoot();
    const panel = index.querySelector(".sign-in-entry");
    expect(panel?.hasAttribute("inert")).toBe(true);
    panel?.removeAttribute("inert");
    expect([...index.childNodes].map(shape).filter(Boolean)).toEqual([shape(drawn)]);
  });

  it("goes when React draws the application into the root", () => {
    const root = document.createElement("div");
    root.innerHTML = indexRoot().innerHTML;
    document.body.append(root);
    render(<p>drawn</p>, { container: root });
    expect(root.innerHTML).toBe("<p>drawn</p>");
  });
});

describe("the index page's look before the scripts", () => {
  const systemMedia = window.matchMedia;
  afterEach(() => {
    window.matchMedia = systemMedia;
    window.localStorage.clear();
    document.documentElement.classList.remove("dark");
  });

  it.each([
    { stored: null, systemDark: false, dark: false },
    { stored: null, systemDark: true, dark: true },
    { stored: "system", systemDark: true, dark: true },
    { stored: "dark", systemDark: false, dark: true },
    { stored: "light", systemDark: true, dark: false },
  ])("stored $stored, system dark $systemDark: dark $dark, as the theme provider decides", ({ stored, systemDark, dark }) => {
    if (stored) window.localStorage.setItem(THEME_STORAGE_KEY, stored);
    window.matchMedia = (query: string) =>
      ({ matches: systemDark && query === "(prefers-color-scheme: dark)", media: query }) as MediaQueryList;
    const page = new DOMParser().parseFromString(indexHtml, "text/html");
    const early = [...page.head.querySelectorAll("script")].find((script) => !script.src);
    if (!early) throw new Error("index.html has no inline script in its head");
    new Function(early.textContent ?? "")();
    expect(document.documentElement.classList.contains("dark")).toBe(dark);
  });
});
