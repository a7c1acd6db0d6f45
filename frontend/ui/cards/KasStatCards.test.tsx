import { describe, expect, it } from "vitest";
import { render, screen, within } from "@testing-library/react";
import { formatIDR } from "../format";
import { KasStatCards } from "./KasStatCards";

const figures = { totalSaldo: 1000000, pemasukanBulanIni: 250000, pengeluaranBulanIni: 100000 };
const cards = () => screen.getAllByTestId("stat-card");

describe("KasStatCards", () => {
  it.each([
    { surplus: -150000, label: "Defisit Bersih", figure: formatIDR(-150000), tone: "text-orange-600" },
    { surplus: 0, label: "Surplus Bersih", figure: formatIDR(0), tone: "text-blue-600" },
    { surplus: 150000, label: "Surplus Bersih", figure: `+${formatIDR(150000)}`, tone: "text-blue-600" },
    { surplus: null, label: "Surplus Bersih", figure: formatIDR(0), tone: "text-blue-600" },
  ])("a month of $surplus shows $label and $figure", ({ surplus, label, figure, tone }) => {
    render(<KasStatCards {...figures} surplusDefisit={surplus} monthLabel="Desember" />);
    expect(cards()).toHaveLength(4);
    const fourth = cards()[3];
    expect(within(fourth).getByText(label)).toBeInTheDocument();
    const shown = within(fourth).getByTestId("stat-figure");
    expect(shown.textContent).toBe(figure);
    expect(shown).toHaveClass(tone);
    expect(screen.getAllByText("Desember")).toHaveLength(3);
    expect(screen.getByTestId("kas-stat-cards")).toHaveClass("xl:grid-cols-4");
  });

  it("without a surplus draws three cards in three columns, each figure through the formatter", () => {
    render(<KasStatCards {...figures} formatter={(v) => `#${v}`} />);
    expect(cards().map((c) => within(c).getByTestId("stat-figure").textContent)).toEqual(["#1000000", "#250000", "#100000"]);
    expect(screen.getByTestId("kas-stat-cards")).toHaveClass("md:grid-cols-3");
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
