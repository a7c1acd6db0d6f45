import { afterEach, describe, expect, it, vi } from "vitest";
import { render, screen } from "@testing-library/react";
import type { ReactElement } from "react";
import { watchEngineAnimations } from "../../test/engineAnimations";
import { Pagination } from "../list/Pagination";
import { ToastStack } from "../toastStack";

// Each case: what is shown first, what is shown next, and the element that enters with a fade.
const cases: Array<{ name: string; first: ReactElement; next: ReactElement; entering: () => HTMLElement }> = [
  {
    name: "a toast",
    first: <ToastStack items={[]} />,
    next: <ToastStack items={[{ id: "1", type: "success", message: "Tersimpan" }]} />,
    entering: () => screen.getByRole("status"),
  },
  {
    name: "a pager's page number",
    first: <Pagination currentPage={1} lastPage={5} total={50} onPageChange={() => {}} />,
    next: <Pagination currentPage={3} lastPage={5} total={50} onPageChange={() => {}} />,
    entering: () => screen.getByRole("button", { name: "4" }),
  },
];

describe("kit animations that come and go", () => {
  let watch: ReturnType<typeof watchEngineAnimations> | undefined;
  afterEach(() => watch?.restore());

  it.each(cases)("$name fades in on Motion's frames, not on the engine's Web Animations", async ({ first, next, entering }) => {
    watch = watchEngineAnimations();
    const view = render(first);
    view.rerender(next);
    const element = entering();
    await vi.waitFor(() => expect(Number(element.style.opacity)).toBeGreaterThan(0));
    expect(watch.inPage()).toEqual([]);
  });
});
