import { describe, expect, it, vi } from "vitest";
import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter } from "react-router";
import { installFakeBridge } from "../test/fakeBridge";
import { ErrorBoundary } from "./ErrorBoundary";
import { ErrorPage } from "./ErrorPage";

describe("ErrorPage", () => {
  it.each([
    [403, "Akses Ditolak"],
    [503, "Layanan Tidak Tersedia"],
    [418, "Terjadi Kesalahan"],
    [undefined, "Halaman Tidak Ditemukan"],
  ])("status %s shows %s", (status, title) => {
    render(
      <MemoryRouter>
        <ErrorPage status={status} />
      </MemoryRouter>,
    );
    expect(screen.getByRole("heading", { name: title })).toBeInTheDocument();
    expect(screen.getByRole("link", { name: "Kembali ke Beranda" })).toHaveAttribute("href", "/");
  });
});

function Boom(): never {
  throw new Error("rusak di halaman");
}

describe("ErrorBoundary", () => {
  it("shows the crash screen, clears the session on reset and only then reloads at /", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const assign = vi.fn();
    vi.stubGlobal("location", { ...window.location, assign });
    const bridge = installFakeBridge({
      clear_auth_data: () => {
        throw "Database not found";
      },
    });
    render(
      <ErrorBoundary>
        <Boom />
      </ErrorBoundary>,
    );
    expect(screen.getByText("⚠️ Aplikasi Crash")).toBeInTheDocument();
    expect(screen.getByText("rusak di halaman")).toBeInTheDocument();
    const reset = screen.getByRole("button", { name: "Reset & Kembali ke Login" });
    await userEvent.click(reset);
    expect(assign).not.toHaveBeenCalled();
    bridge.on("clear_auth_data", () => null);
    await act(async () => userEvent.click(reset));
    expect(bridge.callsOf("clear_auth_data")).toHaveLength(2);
    expect(assign).toHaveBeenCalledWith("/");
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });
});
