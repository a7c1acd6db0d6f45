import { describe, expect, it } from "vitest";
import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { installFakeBridge, type CommandHandler } from "../../../test/fakeBridge";
import { renderApp, signedInStatus } from "../../../test/renderApp";

const book = {
  data: [
    {
      id: "d1",
      transaction_no: "pyl-20240311-0001",
      effective_date: "2024-03-11",
      mustahiq_name: "Siti",
      category: "zakat_maal",
      amount: 500000,
      notes: null,
      status: "paid",
      created_at: null,
    },
  ],
  meta: { current_page: 1, last_page: 1, total: 1 },
  mustahiqs: [
    { id: "s1", name: "Siti", ashnaf: "miskin" },
    { id: "s2", name: "Umar", ashnaf: null },
  ],
};

function openPage(handlers: Record<string, CommandHandler> = {}) {
  const bridge = installFakeBridge({
    get_auth_status: () => signedInStatus("petugas_zakat"),
    start_app_pulse: () => null,
    list_zakat_distributions: () => book,
    ...handlers,
  });
  return { bridge, ...renderApp("/zakat/penyaluran") };
}

describe("distributions page", () => {
  it("shows the book and its order toggle writes asc and page 1", async () => {
    const { router } = openPage();
    expect(await screen.findByText("Rp 500.000")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Terbaru" }));
    await waitFor(() => expect(router.state.location.search).toBe("?order=asc&page=1"));
  });

  it("shows the empty row without rows", async () => {
    openPage({ list_zakat_distributions: () => ({ ...book, data: [], meta: { current_page: 1, last_page: 1, total: 0 } }) });
    expect(await screen.findByText("Belum ada riwayat penyaluran")).toBeInTheDocument();
  });

  it("saves only with a recipient and an amount, 0 included, then starts afresh", async () => {
    const { bridge } = openPage({ create_zakat_distribution: () => ({ id: "d2" }) });
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "Salurkan Zakat" }));
    let drawer = await screen.findByRole("dialog", { name: "Catat Penyaluran Zakat" });
    const save = within(drawer).getByRole("button", { name: "Simpan Penyaluran" });
    expect(save).toBeDisabled();
    await user.click(within(drawer).getByRole("button", { name: "-- Pilih Mustahiq --" }));
    // A recipient without a category is named by the name alone.
    expect(within(drawer).getByRole("option", { name: "Umar" })).toBeInTheDocument();
    await user.click(within(drawer).getByRole("option", { name: "Siti (miskin)" }));
    expect(save).toBeDisabled();
    await user.type(within(drawer).getByLabelText("Jumlah Penyaluran (Nominal) *"), "0");
    expect(save).toBeEnabled();
    await user.type(within(drawer).getByLabelText("Keterangan / Notes"), "  ");
    const date = (within(drawer).getByLabelText("Tanggal Salur *") as HTMLInputElement).value;
    expect(date).toMatch(/^\d{4}-\d{2}-\d{2}$/);
    await user.click(save);
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(bridge.callsOf("create_zakat_distribution")).toEqual([
      { data: { mustahiq_profile_id: "s1", type: "fitrah", amount: 0, effective_date: date, payment_channel_id: "1" } },
    ]);

    await user.click(screen.getByRole("button", { name: "Salurkan Zakat" }));
    drawer = await screen.findByRole("dialog", { name: "Catat Penyaluran Zakat" });
    expect(within(drawer).getByRole("button", { name: "-- Pilih Mustahiq --" })).toBeInTheDocument();
    expect(within(drawer).getByLabelText("Jumlah Penyaluran (Nominal) *")).toHaveValue(null);
  });

  it("one confirmation sends one delete", async () => {
    const { bridge } = openPage({ delete_zakat_distribution: () => new Promise(() => {}) });
    fireEvent.click(await screen.findByRole("button", { name: "Hapus Catatan" }));
    const dialog = await screen.findByRole("dialog");
    expect(within(dialog).getByText("Hapus Penyaluran Zakat?")).toBeInTheDocument();
    fireEvent.click(within(dialog).getByRole("button", { name: "Konfirmasi" }));
    const busy = await within(dialog).findByRole("button", { name: "Memproses..." });
    fireEvent.click(busy);
    expect(bridge.callsOf("delete_zakat_distribution")).toEqual([{ id: "d1" }]);
  });
});
