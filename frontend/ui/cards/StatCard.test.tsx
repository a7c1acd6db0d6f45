import { render, screen } from "@testing-library/react";
import { Wallet } from "lucide-react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { StatCard } from "./StatCard";

describe("StatCard", () => {
  afterEach(() => vi.restoreAllMocks());

  // The label is 12 px (jsdom's computed font size of the label is stubbed), so a figure of n
  // characters needs n × 0.6 × 12 px to stand on one line at the label's size.
  it.each([
    { width: 200, figure: "Rp 1.012.004.481.488", shown: "Rp 1.012.004.481.488", title: null },
    { width: 120, figure: "Rp 1.012.004.481.488", shown: "Rp 1,01\u00a0T", title: "Rp 1.012.004.481.488" },
    // Without a short form the whole figure stays.
    { width: 40, figure: "Rp 999.999", shown: "Rp 999.999", title: null },
  ])("a card $width px wide shows $shown", ({ width, figure, shown, title }) => {
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(width);
    const style = window.getComputedStyle;
    vi.spyOn(window, "getComputedStyle").mockImplementation((e) => Object.assign(style(e), { fontSize: "12px" }));
    render(<StatCard icon={Wallet} tone="green" label="Total Saldo Kas" figure={figure} />);
    const e = screen.getByTestId("stat-figure");
    expect(e.querySelector("[aria-hidden]")?.textContent ?? e.textContent).toBe(shown);
    expect(e.getAttribute("title")).toBe(title);
    // Assistive technology reads the whole figure.
    if (title) expect(e.querySelector(".sr-only")?.textContent).toBe(figure);
  });
});
