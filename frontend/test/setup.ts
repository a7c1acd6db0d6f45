// First: Motion reads requestAnimationFrame when it loads.
import { cancelPendingFrames } from "./frameClock";
import "@testing-library/jest-dom/vitest";
import { cleanup, configure } from "@testing-library/react";
import { afterAll, afterEach } from "vitest";
import { MotionGlobalConfig } from "motion/react";

// Waits are bounds, not sleeps: a loaded machine (a parallel C++ build) must not fail a test.
configure({ asyncUtilTimeout: 5000 });

// Animations end at once under test, so exits leave the DOM when their state says so.
MotionGlobalConfig.skipAnimations = true;

afterEach(() => {
  cleanup();
  delete window.__SORVEK_IPC__;
  window.localStorage.clear();
  window.sessionStorage.clear();
  document.documentElement.classList.remove("dark");
});

// jsdom has no matchMedia; the theme provider asks it for the system colour scheme.
if (!window.matchMedia) {
  window.matchMedia = (query: string) =>
    ({
      matches: false,
      media: query,
      onchange: null,
      addEventListener: () => {},
      removeEventListener: () => {},
      addListener: () => {},
      removeListener: () => {},
      dispatchEvent: () => false,
    }) as MediaQueryList;
}

afterAll(() => cancelPendingFrames());

// jsdom has no ResizeObserver; Headless UI's list boxes watch their button with one.
if (typeof window.ResizeObserver === "undefined") {
  class NoResizeObserver {
    observe() {}
    unobserve() {}
    disconnect() {}
  }
  window.ResizeObserver = NoResizeObserver as unknown as typeof ResizeObserver;
}
