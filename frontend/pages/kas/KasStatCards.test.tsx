// The cards' content and colour roles; how many columns they take at a window width is seen in the
// real window (the small-window end-to-end test), as jsdom lays nothing out.
import { describe, expect, it } from "vitest";
import { render, screen, within } from "@testing-library/react";
import { formatIDR } from "../../ui/format";
import { KasStatCards } from "./KasStatCards";

const figures = { totalSaldo: 1000000, pemasukanBulanIni: 250000, pengeluaranBulanIni: 100000 };
const cards = () => screen.getAllByTestId("stat-card");
const figureOf = (card: HTMLElement) => within(card).getByTestId("stat-figure");

describe("KasStatCards", () => {
  it.each([
    { surplus: -150000, label: "Defisit Bersih", figure: formatIDR(-150000), tone: "orange" },
    { surplus: 0, label: "Surplus Bersih", figure: formatIDR(0), tone: "blue" },
    { surplus: 150000, label: "Surplus Bersih", figure: `+${formatIDR(150000)}`, tone: "blue" },
    { surplus: null, label: "Surplus Bersih", figure: formatIDR(0), tone: "blue" },
  ])("a month of $surplus shows $label and $figure in $tone", ({ surplus, label, figure, tone }) => {
    render(<KasStatCards {...figures} surplusDefisit={surplus} monthLabel="Desember" />);
    expect(cards()).toHaveLength(4);
    const fourth = cards()[3];
    expect(within(fourth).getByText(label)).toBeInTheDocument();
    expect(figureOf(fourth).textContent).toBe(figure);
    expect(figureOf(fourth)).toHaveAttribute("data-tone", tone);
    // The month's badge stands on every card but the balance.
    expect(within(cards()[0]).queryByText("Desember")).toBeNull();
    expect(screen.getAllByText("Desember")).toHaveLength(3);
  });

  it("colours income green and expense red, and leaves the balance plain", () => {
    render(<KasStatCards {...figures} surplusDefisit={1} />);
    expect(cards().map((c) => figureOf(c).getAttribute("data-tone"))).toEqual(["slate", "green", "red", "blue"]);
  });

  it("without a surplus draws three cards, each figure through the formatter", () => {
    render(<KasStatCards {...figures} formatter={(v) => `#${v}`} />);
    expect(cards().map((c) => figureOf(c).textContent)).toEqual(["#1000000", "#250000", "#100000"]);
  });

  it("while loading shows no figure; while fetching a spinner instead of the month badge", () => {
    const { rerender } = render(<KasStatCards {...figures} surplusDefisit={1} loading monthLabel="Mei" />);
    expect(screen.queryAllByTestId("stat-figure")).toHaveLength(0);
    rerender(<KasStatCards {...figures} surplusDefisit={1} isFetching monthLabel="Mei" />);
    expect(screen.getAllByTestId("stat-card-spinner")).toHaveLength(4);
    expect(screen.queryByText("Mei")).toBeNull();
    expect(screen.getAllByTestId("stat-figure")[0]).toHaveClass("opacity-50");
  });
});
