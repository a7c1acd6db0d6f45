import { afterEach, describe, expect, it, vi } from "vitest";
import { render, screen } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { MotionGlobalConfig } from "motion/react";
import { PageTransition } from "./PageTransition";

describe("PageTransition", () => {
  afterEach(() => {
    MotionGlobalConfig.skipAnimations = true;
    delete (Element.prototype as { animate?: unknown }).animate;
  });

  it("fades a page in without the engine's Web Animations, which WebKit keeps with the page they animated", async () => {
    MotionGlobalConfig.skipAnimations = false;
    const targets: Element[] = [];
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
    render(
      <MemoryRouter initialEntries={["/kas"]}>
        <PageTransition>
          <p>Isi halaman</p>
        </PageTransition>
      </MemoryRouter>,
    );
    const box = screen.getByText("Isi halaman").parentElement as HTMLElement;
    // Motion starts the entrance on the frame after mounting; its opacity then moves on the page's frames.
    await vi.waitFor(() => expect(Number(box.style.opacity)).toBeGreaterThan(0));
    // Motion may try one once on a bare element of its own, to learn which easings the engine knows.
    expect(targets.filter((t) => t.isConnected)).toEqual([]);
  });
});
