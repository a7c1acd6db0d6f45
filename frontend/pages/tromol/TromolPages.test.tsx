import { afterEach, describe, expect, it, vi } from "vitest";
import { fireEvent, screen, within } from "@testing-library/react";
import { openSignedIn, type ApiRequest } from "../../test/renderApp";

afterEach(() => vi.restoreAllMocks());

const box = {
  id: "a/b c",
  name: "Kotak Jumat",
  qr_code: "TRM-002",
  location: "Serambi",
  status: "active",
  created_at: "2025-01-01 08:00:00",
};

describe("charity-box input", () => {
  it("records one count per amount, the id as one path segment, and refreshes the cash book", async () => {
    const posts: ApiRequest[] = [];
    const { queryClient } = openSignedIn({ pathname: "/tromol/input", state: { tromolBox: box } }, "petugas_zakat", {}, (req) => {
      posts.push(req);
      return { message: "ok" };
    });
    const refreshed = vi.spyOn(queryClient, "invalidateQueries");
    const field = await screen.findByPlaceholderText("Rp 0");
    expect(screen.getByRole("button", { name: /Simpan Data/ })).toBeDisabled();
    fireEvent.change(field, { target: { value: "15a000" } });
    expect((field as HTMLInputElement).value.replace(/\s/g, " ")).toBe("Rp 15.000");
    fireEvent.click(screen.getByRole("button", { name: /Simpan Data/ }));
    expect(await screen.findByText("Alhamdulillah!")).toBeInTheDocument();
    expect(posts).toEqual([{ method: "POST", path: "/tromol/a%2Fb%20c/input", body: { amount: 15000 } }]);
    expect(refreshed.mock.calls.map((c) => c[0]?.queryKey)).toEqual([["kas"], ["dashboard"], ["laporan"]]);

    fireEvent.click(screen.getByRole("button", { name: /Input Lagi/ }));
    expect(await screen.findByPlaceholderText("Rp 0")).toHaveValue("");
    expect(screen.getByRole("button", { name: /Simpan Data/ })).toBeDisabled();
  });

  it("opened without a box refuses to send", async () => {
    const posts: ApiRequest[] = [];
    openSignedIn("/tromol/input", "bendahara", {}, (req) => {
      posts.push(req);
      return {};
    });
    expect(await screen.findByText("Kotak Tromol")).toBeInTheDocument();
    expect(screen.getByText("Lokasi tidak spesifik")).toBeInTheDocument();
    fireEvent.change(screen.getByPlaceholderText("Rp 0"), { target: { value: "5000" } });
    fireEvent.click(screen.getByRole("button", { name: /Simpan Data/ }));
    expect(await screen.findByText("Kotak tromol tidak valid.")).toBeInTheDocument();
    expect(posts).toEqual([]);
    // Outside the frame, the way back to the list is the page's own link.
    fireEvent.click(screen.getByRole("link", { name: /Kembali/ }));
    expect(await screen.findByText("Kotak Tromol & Amal")).toBeInTheDocument();
  });

  it("a refused count keeps the amount and says so", async () => {
    openSignedIn({ pathname: "/tromol/input", state: { tromolBox: box } }, "bendahara", {}, () => {
      throw "API Error (422 Unprocessable Entity): {}";
    });
    const field = await screen.findByPlaceholderText("Rp 0");
    fireEvent.change(field, { target: { value: "7000" } });
    fireEvent.click(screen.getByRole("button", { name: /Simpan Data/ }));
    expect(await screen.findByText("Gagal menyimpan data")).toBeInTheDocument();
    expect((field as HTMLInputElement).value.replace(/\s/g, " ")).toBe("Rp 7.000");
  });
});

describe("charity-box list", () => {
  it("a reply whose list is no list shows the empty panel", async () => {
    openSignedIn("/tromol", "bendahara", {}, () => ({ data: { tromolBoxes: "x" } }));
    expect(await screen.findByText("Daftar Tromol Kosong")).toBeInTheDocument();
  });

  it("an inactive box offers no input and its history link stands alone", async () => {
    openSignedIn("/tromol", "bendahara", {}, () => ({
      data: { tromolBoxes: [box, { ...box, id: "2", name: "Kotak Lama", status: "inactive" }] },
    }));
    const cards = await screen.findAllByTestId("tromol-card");
    expect(cards).toHaveLength(2);
    const old = cards.find((c) => within(c).queryByText("Kotak Lama"))!;
    expect(within(old).getByText("Nonaktif")).toBeInTheDocument();
    expect(within(old).queryByText("Input Uang")).toBeNull();
    expect(within(old).getAllByRole("link")).toHaveLength(1);
  });
});
