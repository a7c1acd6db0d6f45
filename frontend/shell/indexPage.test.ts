import { build, type Rolldown } from "vite";
import { describe, expect, it } from "vitest";
import { firstFrameMarkup } from "./firstFrame";

// The front end's folder, this file's parent's parent.
const frontend = decodeURIComponent(import.meta.url.replace(/^file:\/\//, "").replace(/shell\/[^/]+$/, ""));

async function builtIndexPage(): Promise<string> {
  const result = await build({
    root: frontend,
    configFile: `${frontend}vite.config.ts`,
    logLevel: "silent",
    build: { write: false },
  });
  const outputs = (Array.isArray(result) ? result : [result]) as Rolldown.RolldownOutput[];
  const page = outputs.flatMap((o) => o.output).find((o) => o.fileName === "index.html");
  if (!page || page.type !== "asset") throw new Error("the build wrote no index.html");
  return String(page.source);
}

describe("the built index page", () => {
  it("holds in its root the sign-in screen's first frame as the components render it, with one inline script and no inline style", async () => {
    const html = await builtIndexPage();
    const root = /<div id="root">([\s\S]*?)<\/div>\s*<\/body>/.exec(html);
    expect(root?.[1]).toBe(firstFrameMarkup());
    expect(html.match(/<script(?![^>]*\ssrc=)[^>]*>/g)).toHaveLength(1);
    expect(html).not.toMatch(/\sstyle=/);
  });
});
