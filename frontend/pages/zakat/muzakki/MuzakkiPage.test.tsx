import { afterEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { installFakeBridge, type CommandHandler } from "../../../test/fakeBridge";
import { renderApp, signedInStatus } from "../../../test/renderApp";
import { toast } from "../../../ui";

const ahmad = {
  id: "m1",
  name: "Ahmad",
  jenis_kelamin: "L",
  jumlah_tanggungan: 2,
  phone: "081234567890",
  alamat: "Jl. Mawar 1",
  rt: "7",
  rw: null,
  is_active: 1,
  created_at: null,
};
const list = (data: unknown[], meta = { current_page: 1, last_page: 3, total: 25 }) => ({ data, meta });

function openPage(path: string, handlers: Record<string, CommandHandler> = {}) {
  const bridge = installFakeBridge({
    get_auth_status: () => signedInStatus("petugas_zakat"),
    start_app_pulse: () => null,
    list_muzakki: () => list([ahmad]),
    ...handlers,
  });
  const app = renderApp(path);
  const where = () => app.router.state.location.search;
  return { bridge, where, ...app };
}

afterEach(() => vi.restoreAllMocks());

describe("payer page", () => {
  it("shows the rows and writes the toggles and the pager into the address", async () => {
    const { bridge, where } = openPage("/zakat/muzakki?search=ah");
    // The frame shows the signed-in user too; the row is told by its RT line.
    expect(await screen.findByText("RT 007 / RW 000")).toBeInTheDocument();
    expect(bridge.callsOf("list_muzakki")[0]).toEqual({ params: "search=ah" });
    expect(screen.getByText("Aktif")).toBeInTheDocument();

    fireEvent.click(screen.getByRole("button", { name: "A-Z" }));
    await waitFor(() => expect(where()).toBe("?search=ah&sort=z-a&page=1"));
    fireEvent.click(screen.getByRole("button", { name: "Terbaru" }));
    await waitFor(() => expect(where()).toBe("?search=ah&sort=z-a&page=1&order=terlama"));
    expect(screen.getByRole("button", { name: "Z-A" })).toBeInTheDocument();
    fireEvent.click(await screen.findByRole("button", { name: "2" }));
    await waitFor(() => expect(where()).toBe("?search=ah&sort=z-a&page=2&order=terlama"));
  });

  it("clearing the search removes it from the address after the pause", async () => {
    const { where } = openPage("/zakat/muzakki?search=ah&page=3");
    const box = await screen.findByPlaceholderText("Cari nama atau telepon...");
    vi.useFakeTimers();
    try {
      fireEvent.change(box, { target: { value: "" } });
      act(() => vi.advanceTimersByTime(499));
      expect(where()).toBe("?search=ah&page=3");
      act(() => vi.advanceTimersByTime(1));
    } finally {
      vi.useRealTimers();
    }
    await waitFor(() => expect(where()).toBe("?page=1"));
  });

  it("shows the search's own empty text", async () => {
    openPage("/zakat/muzakki?search=zz", { list_muzakki: () => list([], { current_page: 1, last_page: 1, total: 0 }) });
    expect(await screen.findByText("Muzakki tidak ditemukan.")).toBeInTheDocument();
  });

  it("one confirmation sends one delete: the dialog shows its progress while the delete runs", async () => {
    let finish!: (v: unknown) => void;
    const { bridge } = openPage("/zakat/muzakki", { delete_muzakki: () => new Promise((r) => (finish = r)) });
    fireEvent.click(await screen.findByRole("button", { name: "Hapus Data" }));
    const dialog = await screen.findByRole("dialog");
    expect(within(dialog).getByText("Hapus Muzakki?")).toBeInTheDocument();
    fireEvent.click(within(dialog).getByRole("button", { name: "Konfirmasi" }));
    const busy = await within(dialog).findByRole("button", { name: "Memproses..." });
    expect(busy).toBeDisabled();
    fireEvent.click(busy);
    expect(bridge.callsOf("delete_muzakki")).toEqual([{ id: "m1" }]);
    await act(async () => finish(""));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });

  it("a refused delete keeps the dialog open; Batal then closes it without another request", async () => {
    const { bridge } = openPage("/zakat/muzakki", {
      delete_muzakki: () => {
        throw "Gagal menghapus muzakki (403 Forbidden): {}";
      },
    });
    fireEvent.click(await screen.findByRole("button", { name: "Hapus Data" }));
    fireEvent.click(await screen.findByRole("button", { name: "Konfirmasi" }));
    await waitFor(() => expect(screen.getByRole("button", { name: "Konfirmasi" })).toBeEnabled());
    expect(screen.getByRole("dialog")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Batal" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(bridge.callsOf("delete_muzakki")).toHaveLength(1);
  });

  it("a cancelled import is silent; another failure is told", async () => {
    let answer = "Import dibatalkan";
    openPage("/zakat/muzakki", {
      import_muzakki: () => {
        throw answer;
      },
    });
    const error = vi.spyOn(toast, "error");
    const button = await screen.findByRole("button", { name: "Import Excel" });
    fireEvent.click(button);
    await waitFor(() => expect(screen.getByRole("button", { name: "Import Excel" })).toBeEnabled());
    expect(error).not.toHaveBeenCalled();
    answer = "Gagal import muzakki (422 Unprocessable Entity): {}";
    fireEvent.click(button);
    await waitFor(() => expect(error).toHaveBeenCalledWith("Gagal Import Data", answer));
  });
});

describe("payer drawer", () => {
  it("refuses a short phone, then registers the payer with its numbers and closes", async () => {
    const { bridge } = openPage("/zakat/muzakki", { create_muzakki: (args) => args.data });
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "Daftarkan Muzakki" }));
    const drawer = await screen.findByRole("dialog", { name: "Daftarkan Muzakki" });
    await user.type(within(drawer).getByLabelText("Nama Lengkap *"), "Budi");
    const phone = within(drawer).getByLabelText("Nomor HP (WhatsApp) *");
    await user.type(phone, "1234567");
    expect(phone).toHaveValue("081234567");
    await user.click(within(drawer).getByRole("button", { name: "Simpan Data" }));
    expect(await within(drawer).findByText("Nomor HP minimal 10 digit.")).toBeInTheDocument();
    expect(bridge.callsOf("create_muzakki")).toHaveLength(0);

    await user.type(phone, "8");
    await user.type(within(drawer).getByLabelText("Jumlah Tanggungan *"), "007");
    await user.click(within(drawer).getByRole("button", { name: "Simpan Data" }));
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "Daftarkan Muzakki" })).toBeNull());
    expect(bridge.callsOf("create_muzakki")).toEqual([
      {
        data: { name: "Budi", jenis_kelamin: "L", jumlah_tanggungan: 7, phone: "0812345678", alamat: "", rt: "", rw: "", is_active: true },
      },
    ]);
  });

  it("edits a record: filled from it, sent as an update of its id, with the status as a boolean", async () => {
    const { bridge } = openPage("/zakat/muzakki", { update_muzakki: (args) => args.data });
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "Edit Data" }));
    const drawer = await screen.findByRole("dialog", { name: "Edit Muzakki" });
    expect(within(drawer).getByLabelText("Nama Lengkap *")).toHaveValue("Ahmad");
    await user.click(within(drawer).getByRole("button", { name: "Aktif" }));
    await user.click(within(drawer).getByRole("option", { name: "Nonaktif" }));
    await user.click(within(drawer).getByRole("button", { name: "Simpan Data" }));
    await waitFor(() => expect(bridge.callsOf("update_muzakki")).toHaveLength(1));
    expect(bridge.callsOf("update_muzakki")[0]).toEqual({
      id: "m1",
      data: {
        name: "Ahmad",
        jenis_kelamin: "L",
        jumlah_tanggungan: 2,
        phone: "081234567890",
        alamat: "Jl. Mawar 1",
        rt: "7",
        rw: "",
        is_active: false,
      },
    });
  });

  it("refuses saving while the host reports offline", async () => {
    const { bridge } = openPage("/zakat/muzakki");
    fireEvent.click(await screen.findByRole("button", { name: "Daftarkan Muzakki" }));
    const drawer = await screen.findByRole("dialog", { name: "Daftarkan Muzakki" });
    const save = within(drawer).getByRole("button", { name: "Simpan Data" });
    expect(save).toBeEnabled();
    await waitFor(() => expect(bridge.listenerCount("network-status")).toBeGreaterThan(0));
    act(() => bridge.emit("network-status", "offline"));
    expect(save).toBeDisabled();
  });
});
