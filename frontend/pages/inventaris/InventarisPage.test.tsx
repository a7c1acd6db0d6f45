import { afterEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { installFakeBridge, type CommandHandler } from "../../test/fakeBridge";
import { renderApp, signedInStatus } from "../../test/renderApp";
import type { InventoryItem } from "./types";

const kursi: InventoryItem = {
  id: "i1",
  item_code: null,
  item_name: "Kursi Lipat",
  category: "kendaraan",
  quantity: 40,
  condition: "hilang",
  location: null,
  source: "hibah",
  source_details: null,
  notes: null,
  created_at: "2026-01-01 00:00:00",
};
const page = (items: InventoryItem[]) => ({ items, meta: { current_page: 1, last_page: 1, total: items.length } });

function openInventory(handlers: Record<string, CommandHandler> = {}, path = "/inventaris") {
  const bridge = installFakeBridge({
    get_auth_status: () => signedInStatus("sekretaris"),
    start_app_pulse: () => null,
    list_inventaris: () => page([kursi]),
    ...handlers,
  });
  const app = renderApp(path);
  return { bridge, where: () => app.router.state.location.search, ...app };
}

afterEach(() => vi.restoreAllMocks());

describe("inventory page", () => {
  it("lists with the address as params and filters by condition", async () => {
    const { bridge, where } = openInventory();
    expect(await screen.findByText("Kursi Lipat")).toBeInTheDocument();
    expect(bridge.callsOf("list_inventaris")[0]).toEqual({ params: "" });
    const row = screen.getByText("Kursi Lipat").closest("tr")!;
    // No code and no location: both cells show "-".
    expect(within(row).getAllByText("-")).toHaveLength(2);

    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: "Semua Kondisi" }));
    await user.click(await screen.findByRole("menuitem", { name: "Baik" }));
    await waitFor(() => expect(where()).toBe("?condition=baik&page=1"));
    await waitFor(() => expect(bridge.callsOf("list_inventaris").at(-1)).toEqual({ params: "condition=baik&page=1" }));
    await user.click(screen.getByRole("button", { name: "Baik" }));
    await user.click(await screen.findByRole("menuitem", { name: "Semua Kondisi" }));
    await waitFor(() => expect(where()).toBe("?page=1"));
  });

  it("a search without a match says so", async () => {
    openInventory({ list_inventaris: () => page([]) }, "/inventaris?search=meja");
    expect(await screen.findByText("Barang tidak ditemukan.")).toBeInTheDocument();
  });
});

describe("inventory delete", () => {
  it("one confirmation sends one delete while the dialog shows its progress", async () => {
    let finish!: (v: unknown) => void;
    const { bridge } = openInventory({ delete_inventaris: () => new Promise((r) => (finish = r)) });
    fireEvent.click(await screen.findByRole("button", { name: "Hapus" }));
    const dialog = await screen.findByRole("dialog");
    expect(within(dialog).getByText("Hapus Barang Inventaris?")).toBeInTheDocument();
    fireEvent.click(within(dialog).getByRole("button", { name: "Konfirmasi" }));
    fireEvent.click(await within(dialog).findByRole("button", { name: "Memproses..." }));
    expect(bridge.callsOf("delete_inventaris")).toEqual([{ id: "i1" }]);
    await act(async () => finish(""));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });
});

describe("inventory drawer", () => {
  it("takes no negative quantity, strips brackets, and sends the eight keys", async () => {
    const { bridge } = openInventory({ create_inventaris: (args) => ({ data: args.data }) });
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "Catat Inventaris" }));
    const drawer = await screen.findByRole("dialog", { name: "Catat Inventaris" });
    await user.type(within(drawer).getByLabelText("Nama Barang *"), "Kipas <Angin> (Besar)");
    const quantity = within(drawer).getByLabelText("Jumlah *");
    fireEvent.change(quantity, { target: { value: "3" } });
    fireEvent.change(quantity, { target: { value: "-2" } });
    expect(quantity).toHaveValue(3);
    await user.click(within(drawer).getByRole("button", { name: "Simpan Data" }));
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "Catat Inventaris" })).toBeNull());
    expect(bridge.callsOf("create_inventaris")).toEqual([
      {
        data: {
          item_name: "Kipas Angin Besar",
          category: "aset",
          quantity: 3,
          condition: "baik",
          source: "beli",
          source_details: "",
          location: "",
          notes: "",
        },
      },
    ]);
  });

  it("a refused update shows the refusal in words and keeps the values", async () => {
    const refusal = 'Gagal memperbarui inventaris (422 Unprocessable Entity): {"message":"Data tidak valid"}';
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { bridge } = openInventory({
      update_inventaris: () => {
        throw refusal;
      },
    });
    const user = userEvent.setup();
    await screen.findByText("Kursi Lipat");
    await user.click(screen.getByRole("button", { name: "Edit" }));
    const drawer = await screen.findByRole("dialog", { name: "Edit Data Barang" });
    // A category and a condition outside the lists show the placeholder, and are sent back unchanged.
    expect(within(drawer).getByLabelText("Nama Barang *")).toHaveValue("Kursi Lipat");
    expect(within(drawer).getAllByRole("button", { name: "Pilih opsi..." })).toHaveLength(2);
    await user.click(within(drawer).getByRole("button", { name: "Simpan Data" }));
    expect(await within(drawer).findByRole("alert")).toHaveTextContent("Gagal memperbarui inventaris: Data tidak valid.");
    expect(bridge.callsOf("update_inventaris")[0]).toMatchObject({
      id: "i1",
      data: { category: "kendaraan", condition: "hilang", quantity: 40, notes: "" },
    });
    expect(within(drawer).getByLabelText("Jumlah *")).toHaveValue(40);
  });
});
