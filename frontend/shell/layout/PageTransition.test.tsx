import { useLayoutEffect } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { render, screen } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { watchEngineAnimations } from "../../test/engineAnimations";
import { PageTransition } from "./PageTransition";

describe("PageTransition", () => {
  let watch: ReturnType<typeof watchEngineAnimations> | undefined;
  afterEach(() => watch?.restore());

  it("fades a page in without the engine's Web Animations, which WebKit keeps with the page they animated", async () => {
    watch = watchEngineAnimations();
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
    expect(watch.inPage()).toEqual([]);
  });

  it("runs the fade from when the page was rendered, not from a first frame that comes late", async () => {
    // A page whose first drawing waits 70 ms (its layout, in software drawing) is by then well into
    // its 0.1 s entry.
    function SlowToDraw() {
      useLayoutEffect(() => {
        const until = performance.now() + 70;
        while (performance.now() < until);
      }, []);
      return <p>Isi halaman</p>;
    }
    watch = watchEngineAnimations();
    render(
      <MemoryRouter initialEntries={["/kas"]}>
        <PageTransition>
          <SlowToDraw />
        </PageTransition>
      </MemoryRouter>,
    );
    const box = screen.getByText("Isi halaman").parentElement as HTMLElement;
    const seen: number[] = [];
    const watchStyle = new MutationObserver(() => seen.push(Number(box.style.opacity)));
    watchStyle.observe(box, { attributes: true, attributeFilter: ["style"] });
    await vi.waitFor(() => expect(box.style.opacity).toBe("1"));
    watchStyle.disconnect();
    expect(seen.find((opacity) => opacity > 0)).toBeGreaterThanOrEqual(0.5);
    expect(watch.inPage()).toEqual([]);
  });
});
