/// <reference types="vitest/config" />
import { defineConfig, runnerImport, type HtmlTagDescriptor, type Plugin } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

// What the sign-in screen draws besides the first chunk, which the index page asks for itself, so
// it arrives while the first chunk is still being read: the one font file its texts use (Latin;
// the other ranges are fetched only when a text needs them) and its background.
const signInPreloads = {
  assets: [
    { file: /^plus-jakarta-sans-latin-wght-normal\.woff2$/, as: "font", type: "font/woff2" },
    { file: /^login-bg\.svg$/, as: "image", type: "image/svg+xml" },
  ],
};

function preloadSignIn(): Plugin {
  return {
    name: "sorvek-preload-sign-in",
    apply: "build",
    transformIndexHtml: {
      order: "post",
      handler(_html, ctx) {
        const bundle = ctx.bundle;
        if (!bundle) return [];
        const tags: HtmlTagDescriptor[] = [];
        for (const asset of signInPreloads.assets) {
          const out = Object.values(bundle).find(
            (o) => o.type === "asset" && o.originalFileNames.some((name) => asset.file.test(name.split("/").pop() ?? "")),
          );
          if (!out) throw new Error(`preload: no asset matches ${String(asset.file)}`);
          // Fonts are fetched in CORS mode, so their preload must be too, or it is not used.
          const cors = asset.as === "font" ? { crossorigin: "" } : {};
          tags.push({
            tag: "link",
            attrs: { rel: "preload", href: `/${out.fileName}`, as: asset.as, type: asset.type, ...cors },
            injectTo: "head",
          });
        }
        return tags;
      },
    },
  };
}

// The index page's root holds the sign-in screen's first frame, rendered from the components
// themselves (shell/firstFrame.tsx), so the page shows it while its scripts are still read.
const ROOT = '<div id="root"></div>';

function firstFrame(): Plugin {
  return {
    name: "sorvek-first-frame",
    transformIndexHtml: {
      order: "pre",
      async handler(html) {
        if (html.split(ROOT).length !== 2) throw new Error(`first frame: index.html holds no single ${ROOT}`);
        const entry = decodeURIComponent(new URL("./shell/firstFrame.tsx", import.meta.url).pathname);
        const { module } = await runnerImport<typeof import("./shell/firstFrame")>(entry, { configFile: false, logLevel: "warn" });
        // A function, so that no "$" of the markup is read as a replacement pattern.
        return html.replace(ROOT, () => `<div id="root">${module.firstFrameMarkup()}</div>`);
      },
    },
  };
}

// The host embeds dist/ and serves it from its own origin with "index.html" at the root, so every
// asset is addressed root-absolute under /assets/. Assets stay files (no data: inlining of scripts):
// the page's security policy allows scripts from 'self' and by hash only. The index document's one
// inline script (the stored look, in index.html) runs because the embed tool hashes it and the host
// adds that hash to script-src.
export default defineConfig({
  plugins: [react(), tailwindcss(), firstFrame(), preloadSignIn()],
  base: "/",
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsDir: "assets",
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    // The bundle is read from the program's own memory, not fetched over a network, so Vite's
    // 500 kB hint for web pages does not apply; the warning stays for a bundle that grows far past
    // today's size.
    chunkSizeWarningLimit: 1500,
  },
  test: {
    environment: "jsdom",
    setupFiles: ["./test/setup.ts"],
    // (Each project names its files: a project's lists add to these, not replace them.)
    exclude: ["node_modules/**", "dist/**"],
    // Style sheets are left out, but for the page's own read as text (a test reads its rules).
    css: { include: [/\/shell\/index\.css\?raw$/] },
    testTimeout: 20000,
    // The vm pools load modules as Node's CommonJS loader would, which recharts' CommonJS build
    // (it requires ES modules) does not survive; bundled ahead it loads.
    deps: { optimizer: { client: { enabled: true, include: ["recharts"] } } },
    projects: [
      {
        // Each file still gets its own jsdom and its own modules, in a fresh VM context of a kept
        // process, not a new process each: starting a process and jsdom cost most of the run.
        extends: true,
        test: {
          name: "vm",
          pool: "vmForks",
          include: ["**/*.test.{ts,tsx}"],
          exclude: ["shell/ErrorPages.test.tsx", "shell/indexPage.test.ts"],
        },
      },
      {
        // The first replaces window.location, which a VM context's jsdom holds fixed; the second
        // runs a build, whose native bundler a VM context does not load.
        extends: true,
        test: { name: "process", include: ["shell/ErrorPages.test.tsx", "shell/indexPage.test.ts"] },
      },
    ],
  },
});
