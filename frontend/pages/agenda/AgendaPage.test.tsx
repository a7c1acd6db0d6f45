import { afterEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { installFakeBridge, type CommandHandler } from "../../test/fakeBridge";
import { renderApp, signedInStatus } from "../../test/renderApp";
import { toast } from "../../ui";
import type { Agenda } from "./types";

const kajian: Agenda = {
  id: "a1",
  title: "Kajian Subuh",
  description: "Kitab adab",
  start_time: "2026-03-01 03:00:00",
  end_time: null,
  location: "Ruang Utama",
  type: "kegiatan_sosial",
  speaker_name: "Ustadz Hanif",
  status: "batal",
  created_at: "2026-01-01 00:00:00",
};
const page = (items: Agenda[]) => ({ items, meta: { current_page: 1, last_page: 1, total: items.length } });

function openAgenda(role: string, handlers: Record<string, CommandHandler> = {}) {
  const bridge = installFakeBridge({
    get_auth_status: () => signedInStatus(role),
    start_app_pulse: () => null,
    list_agenda: () => page([kajian]),
    ...handlers,
  });
  const app = renderApp("/agenda");
  return { bridge, ...app };
}

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllEnvs();
});

describe("agenda page roles", () => {
  it("the zakat officer reads the agenda without any write button", async () => {
    const { bridge } = openAgenda("petugas_zakat");
    expect(await screen.findByText("Kajian Subuh")).toBeInTheDocument();
    expect(bridge.callsOf("list_agenda")[0]).toEqual({ params: "" });
    expect(screen.queryByRole("button", { name: "Buat Agenda" })).toBeNull();
    expect(screen.queryByRole("columnheader", { name: "Aksi" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Edit Agenda" })).toBeNull();
    // The raw status and the spaced type show as badges.
    expect(screen.getByText("batal")).toBeInTheDocument();
    expect(screen.getByText("kegiatan sosial")).toBeInTheDocument();
  });

  it("the treasurer edits but does not delete", async () => {
    openAgenda("bendahara");
    expect(await screen.findByRole("button", { name: "Edit Agenda" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Buat Agenda" })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Hapus Agenda" })).toBeNull();
  });

  it("an empty agenda shows its empty row and no pager", async () => {
    openAgenda("super_admin", { list_agenda: () => page([]) });
    expect(await screen.findByText("Belum ada agenda")).toBeInTheDocument();
    expect(screen.queryByText(/Halaman/)).toBeNull();
  });
});

describe("agenda delete", () => {
  it("one confirmation sends one delete: the dialog shows its progress and ignores a second press", async () => {
    let finish!: (v: unknown) => void;
    const { bridge } = openAgenda("super_admin", { delete_agenda: () => new Promise((r) => (finish = r)) });
    fireEvent.click(await screen.findByRole("button", { name: "Hapus Agenda" }));
    const dialog = await screen.findByRole("dialog");
    expect(within(dialog).getByText("Hapus Agenda?")).toBeInTheDocument();
    fireEvent.click(within(dialog).getByRole("button", { name: "Konfirmasi" }));
    const busy = await within(dialog).findByRole("button", { name: "Memproses..." });
    expect(busy).toBeDisabled();
    fireEvent.click(busy);
    expect(bridge.callsOf("delete_agenda")).toEqual([{ id: "a1" }]);
    await act(async () => finish(""));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });

  it("a refused delete keeps the dialog open with the notice", async () => {
    openAgenda("super_admin", {
      delete_agenda: () => {
        throw "Gagal menghapus agenda (403 Forbidden): {}";
      },
    });
    const error = vi.spyOn(toast, "error");
    fireEvent.click(await screen.findByRole("button", { name: "Hapus Agenda" }));
    fireEvent.click(await screen.findByRole("button", { name: "Konfirmasi" }));
    await waitFor(() => expect(error).toHaveBeenCalledWith("Gagal Menghapus Agenda", "Sistem tidak dapat menghapus data agenda tersebut."));
    await waitFor(() => expect(screen.getByRole("button", { name: "Konfirmasi" })).toBeEnabled());
    expect(screen.getByRole("dialog")).toBeInTheDocument();
  });
});

describe("agenda drawer", () => {
  it("an entry edited at UTC+7 opens, shows and is saved again at the hour it was entered", async () => {
    vi.stubEnv("TZ", "Asia/Jakarta");
    const { bridge } = openAgenda("super_admin", { update_agenda: (args) => ({ data: args.data }) });
    expect(await screen.findByText("10.00")).toBeInTheDocument();
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: "Edit Agenda" }));
    const drawer = await screen.findByRole("dialog", { name: "Edit Agenda Kegiatan" });
    expect(within(drawer).getByLabelText("Waktu Mulai *")).toHaveValue("2026-03-01T10:00");
    await user.type(within(drawer).getByLabelText("Judul Agenda *"), " Berjamaah");
    await user.click(within(drawer).getByRole("button", { name: "Simpan Agenda" }));
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "Edit Agenda Kegiatan" })).toBeNull());
    expect(bridge.callsOf("update_agenda")).toEqual([
      {
        id: "a1",
        data: {
          title: "Kajian Subuh Berjamaah",
          speaker_name: "Ustadz Hanif",
          description: "Kitab adab",
          start_time: "2026-03-01 03:00:00",
          end_time: null,
          location: "Ruang Utama",
          type: "kegiatan_sosial",
          status: "batal",
        },
      },
    ]);
  });

  it("a failed create keeps the form filled and says so, beside the notice", async () => {
    const { bridge } = openAgenda("bendahara", {
      create_agenda: () => {
        throw 'Gagal membuat agenda (422 Unprocessable Entity): {"message":"Waktu selesai tidak boleh sebelum waktu mulai.","errors":{"end_time":["Waktu selesai tidak boleh sebelum waktu mulai."]}}';
      },
    });
    const error = vi.spyOn(toast, "error");
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "Buat Agenda" }));
    const drawer = await screen.findByRole("dialog", { name: "Tambah Agenda Baru" });
    await user.type(within(drawer).getByLabelText("Judul Agenda *"), "Rapat Pengurus");
    fireEvent.change(within(drawer).getByLabelText("Waktu Mulai *"), { target: { value: "2026-04-01T19:30" } });
    await user.click(within(drawer).getByRole("button", { name: "Simpan Agenda" }));
    // The server's reason in words, and the field it named marked under it.
    expect(await within(drawer).findByText("Gagal membuat agenda: Waktu selesai tidak boleh sebelum waktu mulai.")).toBeInTheDocument();
    const end = within(drawer).getByLabelText("Waktu Selesai").parentElement!;
    expect(within(end).getByText("Waktu selesai tidak boleh sebelum waktu mulai.")).toBeInTheDocument();
    expect(error).toHaveBeenCalledWith("Gagal Membuat Agenda", "Terjadi kesalahan saat memproses data kegiatan.");
    expect(within(drawer).getByLabelText("Judul Agenda *")).toHaveValue("Rapat Pengurus");
    expect(bridge.callsOf("create_agenda")).toHaveLength(1);
  });
});
