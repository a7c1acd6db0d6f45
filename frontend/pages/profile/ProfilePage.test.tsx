import { afterEach, describe, expect, it, vi } from "vitest";
import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { installFakeBridge } from "../../test/fakeBridge";
import { renderApp, signedInStatus } from "../../test/renderApp";
import { toast } from "../../ui";

type Request = { method: string; path: string; body?: unknown };

function openProfile(api: (req: Request) => unknown, updateProfile: () => unknown = () => null) {
  const bridge = installFakeBridge({
    get_auth_status: () => signedInStatus("bendahara"),
    start_app_pulse: () => null,
    get_sync_status: () => ({ pending: 0, failed: 0 }),
    update_profile: updateProfile,
    clear_auth_data: () => null,
    api_request: (args) => api(args.request as Request),
  });
  return { bridge, ...renderApp("/profile") };
}

const refusal = (errors: Record<string, string[]>) =>
  `API Error (422 Unprocessable Entity): ${JSON.stringify({ errors, message: Object.values(errors)[0]?.[0] ?? "x" })}`;

afterEach(() => vi.restoreAllMocks());

describe("profile page", () => {
  it("saves name and e-mail through update_profile; with a restored session the header shows the new name", async () => {
    const success = vi.spyOn(toast, "success");
    const { bridge } = openProfile(
      () => null,
      () => ({ id: "1", name: "Ahmad Baru", email: "baru@masjid.id", role: "bendahara" }),
    );
    const name = await screen.findByLabelText("Nama Lengkap");
    expect(name).toHaveValue("Ahmad");
    fireEvent.change(name, { target: { value: "Ahmad Baru" } });
    fireEvent.click(screen.getAllByRole("button", { name: "Simpan" })[0]);
    await waitFor(() => expect(success).toHaveBeenCalledWith("Profil berhasil diperbarui"));
    expect(bridge.callsOf("update_profile")).toEqual([{ name: "Ahmad Baru", email: "ahmad@masjid.id" }]);
    expect(bridge.callsOf("set_auth_data")).toEqual([]);
    expect(await screen.findByRole("button", { name: /Ahmad Baru/ })).toHaveAttribute("aria-haspopup", "menu");
    expect(screen.getAllByText("✓ Tersimpan").map((n) => n.className.includes("opacity-100"))).toEqual([true, false]);
  });

  it("a failed save of name and e-mail shows its one notice and keeps what was typed", async () => {
    const error = vi.spyOn(toast, "error");
    const success = vi.spyOn(toast, "success");
    vi.spyOn(console, "error").mockImplementation(() => {});
    openProfile(
      () => null,
      () => {
        throw "Tidak dapat terhubung ke server";
      },
    );
    const name = await screen.findByLabelText("Nama Lengkap");
    fireEvent.change(name, { target: { value: "Ahmad Baru" } });
    fireEvent.click(screen.getAllByRole("button", { name: "Simpan" })[0]);
    await waitFor(() => expect(error).toHaveBeenCalledWith("Gagal memperbarui profil. Periksa koneksi internet Anda."));
    expect(error).toHaveBeenCalledTimes(1);
    expect(success).not.toHaveBeenCalled();
    expect(name).toHaveValue("Ahmad Baru");
    await waitFor(() => expect(screen.getAllByRole("button", { name: "Simpan" })[0]).toBeEnabled());
    expect(screen.getAllByText("✓ Tersimpan").map((n) => n.className.includes("opacity-100"))).toEqual([false, false]);
  });

  it("a refused password change names the current password only: that field is emptied and focused, the new ones stay", async () => {
    openProfile(() => {
      throw refusal({ current_password: ["Kata sandi saat ini salah."] });
    });
    const current = await screen.findByLabelText("Kata Sandi Saat Ini");
    fireEvent.change(current, { target: { value: "salah" } });
    fireEvent.change(screen.getByLabelText("Kata Sandi Baru"), { target: { value: "baru12345" } });
    fireEvent.click(screen.getAllByRole("button", { name: "Simpan" })[1]);
    expect(await screen.findByText("Kata sandi saat ini salah.")).toBeInTheDocument();
    expect(current).toHaveValue("");
    expect(current).toHaveFocus();
    expect(screen.getByLabelText("Kata Sandi Baru")).toHaveValue("baru12345");
  });

  it("a refused deletion keeps the dialog open with the message; closing empties it", async () => {
    const { bridge } = openProfile((req) => {
      if (req.method === "DELETE") throw "API Error (500 Internal Server Error): <html>";
      return null;
    });
    fireEvent.click(await screen.findByRole("button", { name: "Hapus Akun" }));
    const dialog = await screen.findByRole("dialog");
    const password = within(dialog).getByPlaceholderText("Kata sandi Anda");
    fireEvent.change(password, { target: { value: "salah" } });
    fireEvent.click(within(dialog).getByRole("button", { name: "Hapus Akun" }));
    expect(await within(dialog).findByText("Gagal menghapus akun.")).toBeInTheDocument();
    expect(bridge.callsOf("api_request").map((a) => a.request)).toContainEqual({
      method: "DELETE",
      path: "/profile",
      body: { password: "salah" },
    });
    expect(bridge.callsOf("clear_auth_data")).toEqual([]);
    expect(password).toHaveValue("salah");

    fireEvent.click(within(dialog).getByRole("button", { name: "Batal" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    fireEvent.click(screen.getByRole("button", { name: "Hapus Akun" }));
    const again = await screen.findByRole("dialog");
    expect(within(again).getByPlaceholderText("Kata sandi Anda")).toHaveValue("");
    expect(within(again).queryByText("Gagal menghapus akun.")).toBeNull();
  });
});
