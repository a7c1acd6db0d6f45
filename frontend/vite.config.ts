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
