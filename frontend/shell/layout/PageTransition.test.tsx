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
});
