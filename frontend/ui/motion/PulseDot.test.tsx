import { afterEach, describe, expect, it, vi } from "vitest";
import { act, render } from "@testing-library/react";
import { PULSE_DIM_ATTRIBUTE, PULSE_STEP_MS, PulseDot } from "./PulseDot";

const dimmed = () => document.documentElement.hasAttribute(PULSE_DIM_ATTRIBUTE);

describe("PulseDot", () => {
  afterEach(() => vi.useRealTimers());

  it("dims every dot by one change on the root a tick, and stops with the last dot", () => {
    vi.useFakeTimers();
    const first = render(<PulseDot className="dot" />);
    const second = render(
      <>
        <PulseDot />
        <PulseDot />
      </>,
    );
    expect(document.querySelectorAll("[data-pulse-dot]")).toHaveLength(3);
    expect(dimmed()).toBe(false);

    // However many dots there are, a tick changes one attribute of one element.
    const changes: MutationRecord[] = [];
    const watch = new MutationObserver((records) => changes.push(...records));
    watch.observe(document, { attributes: true, subtree: true });
    act(() => vi.advanceTimersByTime(PULSE_STEP_MS));
    expect(dimmed()).toBe(true);
    act(() => vi.advanceTimersByTime(PULSE_STEP_MS));
    expect(dimmed()).toBe(false);
    act(() => vi.advanceTimersByTime(PULSE_STEP_MS));
    changes.push(...watch.takeRecords());
    watch.disconnect();
    expect(changes.map((c) => [c.target, c.attributeName])).toEqual(
      Array.from({ length: 3 }, () => [document.documentElement, PULSE_DIM_ATTRIBUTE]),
    );
    // One clock for all of them.
    expect(vi.getTimerCount()).toBe(1);

    first.unmount();
    expect(vi.getTimerCount()).toBe(1);
    second.unmount();
    expect(vi.getTimerCount()).toBe(0);
    // A dot shown again later starts from the full colour.
    expect(dimmed()).toBe(false);
    const third = render(<PulseDot />);
    expect(dimmed()).toBe(false);
    third.unmount();
  });
});
