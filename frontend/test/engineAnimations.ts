import { MotionGlobalConfig } from "motion/react";
import { vi } from "vitest";

/**
 * Lets Motion animate (the tests' setup skips animations) and gives elements a stand-in for the
 * engine's `animate`, so a test can see which elements Motion handed to the engine's Web
 * Animations. `restore` puts the setup's state back.
 */
export function watchEngineAnimations() {
  const targets: Element[] = [];
  MotionGlobalConfig.skipAnimations = false;
  const animate = vi.fn(function (this: Element) {
    targets.push(this);
    return {
      cancel() {},
      finish() {},
      pause() {},
      play() {},
      onfinish: null,
      finished: new Promise(() => {}),
      currentTime: 0,
      playbackRate: 1,
    };
  });
  Object.defineProperty(Element.prototype, "animate", { value: animate, configurable: true, writable: true });
  return {
    // Motion may try one once on a bare element of its own, to learn which easings the engine knows.
    inPage: () => targets.filter((t) => t.isConnected),
    restore() {
      MotionGlobalConfig.skipAnimations = true;
      delete (Element.prototype as { animate?: unknown }).animate;
    },
  };
}
