import { afterEach, describe, expect, it, vi } from "vitest";
import { act, render } from "@testing-library/react";
import { PULSE_STEP_MS, PulseDot } from "./PulseDot";

function opacities(container: HTMLElement): string[] {
  return [...container.querySelectorAll<HTMLElement>("[data-pulse-dot]")].map((dot) => dot.style.opacity);
}

describe("PulseDot", () => {
  afterEach(() => vi.useRealTimers());

  it("steps every dot together, one that joins late in the same phase, and stops with the last", () => {
    vi.useFakeTimers();
    const first = render(<PulseDot className="dot" />);
    expect(opacities(first.container)).toEqual([""]);
    act(() => vi.advanceTimersByTime(PULSE_STEP_MS));
    expect(opacities(first.container)).toEqual(["0.5"]);

    const second = render(<PulseDot />);
    expect(opacities(second.container)).toEqual(["0.5"]);
    act(() => vi.advanceTimersByTime(PULSE_STEP_MS));
    expect([...opacities(first.container), ...opacities(second.container)]).toEqual(["", ""]);
    // One clock for all of them.
    expect(vi.getTimerCount()).toBe(1);

    first.unmount();
    expect(vi.getTimerCount()).toBe(1);
    second.unmount();
    expect(vi.getTimerCount()).toBe(0);

    // A dot shown again later starts from the full colour.
    const third = render(<PulseDot />);
    expect(opacities(third.container)).toEqual([""]);
    third.unmount();
  });
});
