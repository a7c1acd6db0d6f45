import { afterEach, describe, expect, it, vi } from "vitest";
import { fireEvent, screen, waitFor } from "@testing-library/react";
import { openSignedIn } from "../../test/renderApp";
import { toast } from "../../ui";

const record = {
  masjid_name: "Masjid Al-Ikhlas",
  masjid_address: "Jl. Merdeka 17",
  contact_phone: "0812",
  zakat_fitrah_amount: "45000",
};

afterEach(() => vi.restoreAllMocks());

describe("settings page", () => {
  it("a failed load shows the error and no form, and the retry brings the record", async () => {
    let fail = true;
    const { bridge } = openSignedIn("/settings", "super_admin", {
      get_settings: () => {
        if (fail) throw "Gagal memuat pengaturan (Offline & No Cache)";
        return record;
      },
    });
    expect(await screen.findByText("Gagal memuat pengaturan (Offline & No Cache)", {}, { timeout: 5000 })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: /Simpan Perubahan/ })).toBeNull();
    expect(screen.queryByLabelText("Nama Masjid")).toBeNull();
    fail = false;
    fireEvent.click(screen.getByRole("button", { name: /Coba Lagi/ }));
    expect(await screen.findByDisplayValue("Masjid Al-Ikhlas")).toBeInTheDocument();
    expect(bridge.callsOf("update_settings")).toEqual([]);
  });

  it("saves the four texts as typed and keeps edits a later load brings", async () => {
    let answer = record;
    const { bridge, queryClient } = openSignedIn("/settings", "super_admin", {
      get_settings: () => answer,
      update_settings: () => ({ message: "ok" }),
    });
    const name = await screen.findByLabelText("Nama Masjid");
    expect(name).toHaveValue("Masjid Al-Ikhlas");
    fireEvent.change(name, { target: { value: " Masjid Raya " } });
    fireEvent.change(screen.getByLabelText("Ketetapan Zakat Fitrah (Rp/Jiwa)"), { target: { value: "" } });

    // A reload that arrives meanwhile does not overwrite what was typed.
    answer = { ...record, contact_phone: "0899" };
    await queryClient.invalidateQueries({ queryKey: ["settings"] });
    await waitFor(() => expect(bridge.callsOf("get_settings").length).toBe(2));
    expect(name).toHaveValue(" Masjid Raya ");
    expect(screen.getByLabelText("Kontak DKM")).toHaveValue("0812");

    const success = vi.spyOn(toast, "success");
    answer = { ...record, masjid_name: "Masjid Raya", zakat_fitrah_amount: "" };
    fireEvent.click(screen.getByRole("button", { name: /Simpan Perubahan/ }));
    await waitFor(() => expect(success).toHaveBeenCalledWith("Pengaturan Disimpan", "Konfigurasi sistem masjid telah diperbarui."));
    expect(bridge.callsOf("update_settings")).toEqual([{ payload: { ...record, masjid_name: " Masjid Raya ", zakat_fitrah_amount: "" } }]);
    // After its own save the form takes the reloaded record.
    await waitFor(() => expect(screen.getByLabelText("Nama Masjid")).toHaveValue("Masjid Raya"));
  });

  it.each([
    ["with the server's reason", 'Gagal update settings: {"message":"Akses ditolak."}', "Akses ditolak."],
    [
      "for a field the form does not show",
      'Gagal update settings: {"message":"x","errors":{"logo":["Logo tidak dikenal."]}}',
      "Logo tidak dikenal.",
    ],
    ["without one", "error sending request for url (http://127.0.0.1:1/api/settings)", "Terjadi kesalahan saat memperbarui pengaturan."],
  ])("a refused save shows one failure notice %s and keeps the input", async (_, refusal, said) => {
    openSignedIn("/settings", "super_admin", {
      get_settings: () => record,
      update_settings: () => {
        throw refusal;
      },
    });
    const error = vi.spyOn(toast, "error");
    const name = await screen.findByLabelText("Nama Masjid");
    fireEvent.change(name, { target: { value: "Baru" } });
    fireEvent.click(screen.getByRole("button", { name: /Simpan Perubahan/ }));
    await waitFor(() => expect(screen.getByRole("button", { name: /Simpan Perubahan/ })).toBeEnabled());
    expect(error.mock.calls).toEqual([["Gagal Simpan", said]]);
    expect(name).toHaveValue("Baru");
  });

  it("shows the server's reason at each field it names, without a notice, until the field is edited", async () => {
    const { bridge } = openSignedIn("/settings", "super_admin", {
      get_settings: () => record,
      update_settings: () => {
        throw (
          "Gagal update settings: " +
          JSON.stringify({
            message: "Ketetapan zakat fitrah tidak boleh negatif.",
            errors: {
              zakat_fitrah_amount: ["Ketetapan zakat fitrah tidak boleh negatif."],
              masjid_name: ["Nama masjid wajib diisi."],
            },
          })
        );
      },
    });
    const error = vi.spyOn(toast, "error");
    const amount = await screen.findByLabelText("Ketetapan Zakat Fitrah (Rp/Jiwa)");
    fireEvent.change(amount, { target: { value: "-5000" } });
    fireEvent.click(screen.getByRole("button", { name: /Simpan Perubahan/ }));
    await waitFor(() => expect(amount).toHaveAccessibleDescription("Ketetapan zakat fitrah tidak boleh negatif."));
    expect(screen.getByLabelText("Nama Masjid")).toHaveAccessibleDescription("Nama masjid wajib diisi.");
    expect(amount).toBeInvalid();
    expect(screen.getByLabelText("Kontak DKM")).toBeValid();
    expect(error).not.toHaveBeenCalled();
    expect(bridge.callsOf("update_settings")).toHaveLength(1);

    // Editing a field takes its error away; the other stays until the next save.
    fireEvent.change(amount, { target: { value: "5000" } });
    expect(screen.queryByText("Ketetapan zakat fitrah tidak boleh negatif.")).toBeNull();
    expect(screen.getByText("Nama masjid wajib diisi.")).toBeInTheDocument();
  });

  it("sends and shows a phone without the spaces and dashes that group its digits", async () => {
    const { bridge } = openSignedIn("/settings", "super_admin", {
      get_settings: () => record,
      update_settings: () => ({ message: "ok" }),
    });
    const phone = await screen.findByLabelText("Kontak DKM");
    fireEvent.change(phone, { target: { value: "+62 812-3456-7890" } });
    fireEvent.click(screen.getByRole("button", { name: /Simpan Perubahan/ }));
    await waitFor(() => expect(bridge.callsOf("update_settings")).toEqual([{ payload: { ...record, contact_phone: "081234567890" } }]));
    expect(phone).toHaveValue("081234567890");
  });
});
