import { afterEach, describe, expect, it, vi } from "vitest";
import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { installFakeBridge, type CommandHandler } from "../../test/fakeBridge";
import { renderApp, signedInStatus } from "../../test/renderApp";
import { toast } from "../../ui";

const staff = [
  { id: "1", name: "Ahmad", email: "ahmad@masjid.id", role: "super_admin" },
  { id: "7", name: "Umar", email: "Umar.Faruq@Masjid.id", role: "sekretaris" },
  { id: "a/b", name: "Zaid", email: "zaid@masjid.id", role: "petugas_zakat" },
  { id: "9", name: "Kedua", email: "admin2@masjid.id", role: "super_admin" },
];

type Request = { method: string; path: string; body?: unknown };

function openPage(
  path = "/user-management",
  api: (req: Request) => unknown = () => ({ message: "ok" }),
  more: Record<string, CommandHandler> = {},
) {
  const bridge = installFakeBridge({
    get_auth_status: () => signedInStatus("super_admin"),
    start_app_pulse: () => null,
    get_sync_status: () => ({ pending: 0, failed: 0 }),
    list_users: () => staff,
    api_request: (args) => api(args.request as Request),
    ...more,
  });
  return { bridge, ...renderApp(path) };
}

const apiCalls = (bridge: ReturnType<typeof installFakeBridge>) => bridge.callsOf("api_request").map((a) => a.request as Request);

afterEach(() => vi.restoreAllMocks());

describe("staff page", () => {
  it("protects the own row and every super admin row, and offers removal of the others", async () => {
    openPage();
    const umar = (await screen.findByText("Umar")).closest("tr")!;
    expect(within(umar).getByRole("button", { name: "Cabut Akses" })).toBeInTheDocument();
    expect(within(umar).getByText("SEKRETARIS")).toBeInTheDocument();
    for (const name of ["Ahmad", "Kedua"]) {
      const row = screen
        .getAllByText(name)
        .map((n) => n.closest("tr"))
        .find(Boolean)!;
      expect(within(row).queryByRole("button", { name: "Cabut Akses" })).toBeNull();
      expect(within(row).getByText("Terproteksi")).toBeInTheDocument();
    }
  });

  it("filters by the committed search over name and e-mail, both lower-cased", async () => {
    openPage("/user-management?search=FARUQ");
    expect(await screen.findByText("Umar")).toBeInTheDocument();
    expect(screen.queryByText("Zaid")).toBeNull();
  });

  it("one confirmation sends one removal with the id as one path segment, and the dialog shows its progress", async () => {
    let finish!: (v: unknown) => void;
    const { bridge } = openPage("/user-management", () => new Promise((r) => (finish = r)));
    const zaid = (await screen.findByText("Zaid")).closest("tr")!;
    fireEvent.click(within(zaid).getByRole("button", { name: "Cabut Akses" }));
    const dialog = await screen.findByRole("dialog");
    expect(within(dialog).getByText("Cabut Akses Pengguna?")).toBeInTheDocument();
    fireEvent.click(within(dialog).getByRole("button", { name: "Ya, Cabut Akses" }));
    const busy = await within(dialog).findByRole("button", { name: "Memproses..." });
    expect(busy).toBeDisabled();
    fireEvent.click(busy);
    expect(apiCalls(bridge)).toEqual([{ method: "DELETE", path: "/users/a%2Fb" }]);
    finish({ message: "ok" });
    await waitFor(() => expect(screen.queryByText("Cabut Akses Pengguna?")).toBeNull());
    await waitFor(() => expect(bridge.callsOf("list_users").length).toBe(2));
  });

  it("a refused removal shows the write's notice, then the page's, and keeps the dialog on that account", async () => {
    const error = vi.spyOn(toast, "error");
    openPage("/user-management", () => {
      throw "API Error (403 Forbidden): forbidden";
    });
    const umar = (await screen.findByText("Umar")).closest("tr")!;
    fireEvent.click(within(umar).getByRole("button", { name: "Cabut Akses" }));
    const dialog = await screen.findByRole("dialog");
    expect(within(dialog).getByText("Umar")).toBeInTheDocument();
    fireEvent.click(within(dialog).getByRole("button", { name: "Ya, Cabut Akses" }));
    await waitFor(() => expect(error).toHaveBeenCalledTimes(2));
    expect(error.mock.calls).toEqual([
      ["Gagal Hapus", "Sistem tidak dapat menghapus akun saat ini."],
      ["Gagal Hapus", "Gagal mencabut akses"],
    ]);
    expect(await within(dialog).findByRole("button", { name: "Ya, Cabut Akses" })).toBeEnabled();
    expect(within(dialog).getByText("Umar")).toBeInTheDocument();
  });

  it("only the foot button sends; while it runs the drawer still closes, and the late answer leaves a new form alone", async () => {
    const success = vi.spyOn(toast, "success");
    let answer: (value: unknown) => void = () => {};
    const { bridge } = openPage("/user-management", (req) => {
      if (req.method === "POST") return new Promise((resolve) => (answer = resolve));
      return { message: "ok" };
    });
    const posts = () => apiCalls(bridge).filter((r) => r.method === "POST");
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "Tambah Staf" }));
    const drawer = await screen.findByRole("dialog", { name: "Tambah Staf Baru" });
    await user.type(within(drawer).getByLabelText("Alamat Email"), "umar@masjid.id{Enter}");
    await user.type(within(drawer).getByPlaceholderText("Secret Key"), "kunci{Enter}");
    expect(posts()).toHaveLength(0);

    await user.click(within(drawer).getByRole("button", { name: "Daftarkan Akun" }));
    expect(await within(drawer).findByRole("button", { name: "Memproses..." })).toBeDisabled();
    expect(posts()).toHaveLength(1);
    await user.click(within(drawer).getByRole("button", { name: "Batal" }));
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "Tambah Staf Baru" })).toBeNull());

    await user.click(screen.getByRole("button", { name: "Tambah Staf" }));
    const again = await screen.findByRole("dialog", { name: "Tambah Staf Baru" });
    await user.type(within(again).getByLabelText("Nama Lengkap"), "Bilal");
    answer({ message: "ok" });
    await waitFor(() => expect(success).toHaveBeenCalledWith("Pengguna Terdaftar", "Akun baru telah berhasil dibuat dan aktif."));
    expect(await within(again).findByRole("button", { name: "Daftarkan Akun" })).toBeEnabled();
    expect(within(again).getByLabelText("Nama Lengkap")).toHaveValue("Bilal");
  });

  it("a refused creation keeps every typed value and shows the server's field messages", async () => {
    const error = vi.spyOn(toast, "error");
    const refusal =
      'API Error (422 Unprocessable Entity): {"errors":{"seckey":["Kunci admin tidak valid."]},"message":"Kunci admin tidak valid."}';
    const { bridge } = openPage("/user-management", (req) => {
      if (req.method === "POST") throw refusal;
      return { message: "ok" };
    });
    fireEvent.click(await screen.findByRole("button", { name: "Tambah Staf" }));
    const drawer = await screen.findByRole("dialog", { name: "Tambah Staf Baru" });
    fireEvent.change(within(drawer).getByLabelText("Alamat Email"), { target: { value: "umar@masjid.id" } });
    fireEvent.change(within(drawer).getByPlaceholderText("Secret Key"), { target: { value: "salah" } });
    fireEvent.click(within(drawer).getByRole("button", { name: "Daftarkan Akun" }));
    expect(await within(drawer).findByText("Kunci admin tidak valid.")).toBeInTheDocument();
    expect(apiCalls(bridge)[0]).toEqual({
      method: "POST",
      path: "/users",
      body: { name: "", email: "umar@masjid.id", password: "", password_confirmation: "", role: "petugas_zakat", seckey: "salah" },
    });
    expect(within(drawer).getByLabelText("Alamat Email")).toHaveValue("umar@masjid.id");
    expect(within(drawer).getByPlaceholderText("Secret Key")).toHaveValue("salah");
    expect(error).toHaveBeenCalledWith("Gagal Daftar", "Kunci admin tidak valid.");
    expect(error).not.toHaveBeenCalledWith("Gagal Simpan", expect.anything());

    // Closing resets the form.
    fireEvent.click(within(drawer).getByRole("button", { name: "Batal" }));
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "Tambah Staf Baru" })).toBeNull());
    fireEvent.click(screen.getByRole("button", { name: "Tambah Staf" }));
    expect(await screen.findByLabelText("Alamat Email")).toHaveValue("");
  });
});
