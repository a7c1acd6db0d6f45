/// <reference types="vitest/config" />
import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

// The host embeds dist/ and serves it from its own origin with "index.html" at the root, so every
// asset is addressed root-absolute under /assets/. Assets stay files (no data: inlining of scripts),
// and the index document carries no inline script: the page's security policy allows only 'self'.
export default defineConfig({
  plugins: [react(), tailwindcss()],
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
    include: ["**/*.test.{ts,tsx}"],
    exclude: ["node_modules/**", "dist/**"],
    css: false,
    testTimeout: 20000,
  },
});
