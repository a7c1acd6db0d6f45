import { afterEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { installFakeBridge, type CommandHandler } from "../../../test/fakeBridge";
import { renderApp, signedInStatus } from "../../../test/renderApp";
import { toast } from "../../../ui";

const siti = { id: "s1", name: "Siti", ashnaf: "ibnusabil", address: null, description: "Musafir", created_at: null };

function openPage(path: string, handlers: Record<string, CommandHandler> = {}) {
  const bridge = installFakeBridge({
    get_auth_status: () => signedInStatus(),
    start_app_pulse: () => null,
    list_mustahiq: () => ({ data: [siti], meta: { current_page: 1, last_page: 2, total: 12 } }),
    ...handlers,
  });
  const app = renderApp(path);
  return { bridge, where: () => app.router.state.location.search, ...app };
}

afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("recipient page", () => {
  it("shows the stored category in capitals and pages from the address", async () => {
    const { where } = openPage("/zakat/mustahiq");
    expect(await screen.findByText("IBNUSABIL")).toBeInTheDocument();
    expect(screen.getByTestId("pager-text")).toHaveTextContent("12 data · Halaman 1 dari 2");
    expect(screen.getByLabelText("Sebelumnya")).toBeDisabled();
    fireEvent.click(screen.getByLabelText("Berikutnya"));
    await waitFor(() => expect(where()).toBe("?page=2"));
  });

  it("writes the toggles with page 1 and keeps an emptied search as an empty key", async () => {
    const { where } = openPage("/zakat/mustahiq?search=si&page=2");
    fireEvent.click(await screen.findByRole("button", { name: "A-Z" }));
    await waitFor(() => expect(where()).toBe("?search=si&page=1&sort=z-a"));
    fireEvent.click(screen.getByRole("button", { name: "Terbaru" }));
    await waitFor(() => expect(where()).toBe("?search=si&page=1&sort=z-a&order=terlama"));
    vi.useFakeTimers();
    fireEvent.change(screen.getByPlaceholderText("Cari nama atau kategori..."), { target: { value: "" } });
    act(() => vi.advanceTimersByTime(500));
    vi.useRealTimers();
    await waitFor(() => expect(where()).toBe("?search=&page=1&sort=z-a&order=terlama"));
  });

  it("while the first load runs shows the loading panel over a pager of 0 data", async () => {
    openPage("/zakat/mustahiq", { list_mustahiq: () => new Promise(() => {}) });
    expect(await screen.findByText("Memuat Data...")).toBeInTheDocument();
    expect(screen.getByTestId("pager-text")).toHaveTextContent("0 data · Halaman 1 dari 1");
  });

  it("an import failure is told by its own text; a cancel is silent", async () => {
    const answers = ["Import dibatalkan", "Gagal import mustahiq (422 Unprocessable Entity): {}"];
    openPage("/zakat/mustahiq", {
      import_mustahiq: () => {
        throw answers.shift();
      },
    });
    const error = vi.spyOn(toast, "error");
    fireEvent.click(await screen.findByRole("button", { name: "Import Excel" }));
    await waitFor(() => expect(screen.getByRole("button", { name: "Import Excel" })).toBeEnabled());
    fireEvent.click(screen.getByRole("button", { name: "Import Excel" }));
    await waitFor(() => expect(error).toHaveBeenCalledTimes(1));
    // Titled by the failure itself, with no description.
    expect(error).toHaveBeenCalledWith("Gagal import mustahiq (422 Unprocessable Entity): {}");
  });
});

describe("recipient drawer", () => {
  it("opens a record without category on miskin, and shows a refusal in words", async () => {
    const refusal = 'Gagal memperbarui mustahiq (422 Unprocessable Entity): {"message":"Nama wajib diisi"}';
    const { bridge } = openPage("/zakat/mustahiq", {
      list_mustahiq: () => ({ data: [{ ...siti, ashnaf: "" }], meta: { current_page: 1, last_page: 1, total: 1 } }),
      update_mustahiq: () => {
        throw refusal;
      },
    });
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "Edit Data" }));
    const drawer = await screen.findByRole("dialog", { name: "Edit Mustahiq" });
    expect(within(drawer).getByRole("button", { name: "Miskin" })).toBeInTheDocument();
    await user.click(within(drawer).getByRole("button", { name: "Simpan Data" }));
    // The refusal in words, never its JSON.
    expect(await within(drawer).findByText("Gagal memperbarui mustahiq: Nama wajib diisi.")).toBeInTheDocument();
    expect(bridge.callsOf("update_mustahiq")).toEqual([
      { id: "s1", data: { name: "Siti", ashnaf: "miskin", description: "Musafir", address: "" } },
    ]);
  });
});
