import { describe, expect, it } from "vitest";
import { render, screen } from "@testing-library/react";
import { useAfterFirstDrawing, useDrawingStages } from "./afterFirstDrawing";

const frames = (n: number) => new Promise((resolve) => setTimeout(resolve, (n * 1000) / 60));

describe("drawing after the first drawing", () => {
  it("moves one stage a drawing, through each, and stops at the last", async () => {
    const seen: number[] = [];
    function Stages() {
      const stage = useDrawingStages(3);
      seen.push(stage);
      return <p>stage {stage}</p>;
    }
    render(<Stages />);
    expect(await screen.findByText("stage 3")).toBeInTheDocument();
    await frames(4);
    expect([...new Set(seen)]).toEqual([0, 1, 2, 3]);
    expect(screen.getByText("stage 3")).toBeInTheDocument();
  });

  it("waits the given time after the first drawing", async () => {
    function Later() {
      return <p>{useAfterFirstDrawing(150) ? "drawn" : "waiting"}</p>;
    }
    render(<Later />);
    await frames(4);
    expect(screen.getByText("waiting")).toBeInTheDocument();
    expect(await screen.findByText("drawn", undefined, { timeout: 1000 })).toBeInTheDocument();
  });
});
