import { afterEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { installFakeBridge, type CommandHandler } from "../../../test/fakeBridge";
import { renderApp, signedInStatus } from "../../../test/renderApp";
import "../../../ui/dates/locale";

const receipts = {
  data: [
    {
      id: "r1",
      transaction_no: "pnr-20240311-0001",
      effective_date: "2024-03-11",
      donatur_name: "Ahmad",
      category: "zakat_fitrah",
      amount: 135000,
      notes: null,
      status: "paid",
      created_at: null,
    },
    {
      id: "r2",
      transaction_no: "pnr-20240311-0002",
      effective_date: null,
      donatur_name: "Budi",
      category: "zakat_maal",
      amount: 2500000,
      notes: null,
      status: "paid",
      created_at: null,
    },
  ],
  meta: { current_page: 1, last_page: 1, total: 2 },
  muzakkis: [
    { id: "m1", name: "Ahmad" },
    { id: "m2", name: "Budi" },
  ],
};

function openPage(handlers: Record<string, CommandHandler> = {}, path = "/zakat/penerimaan") {
  const bridge = installFakeBridge({
    get_auth_status: () => signedInStatus("bendahara"),
    start_app_pulse: () => null,
    list_zakat_receipts: () => receipts,
    ...handlers,
  });
  return { bridge, ...renderApp(path) };
}

async function openDrawer(user: ReturnType<typeof userEvent.setup>) {
  await user.click(await screen.findByRole("button", { name: "Catat Zakat" }));
  return screen.findByRole("dialog", { name: "Catat Penerimaan Zakat" });
}

async function choose(user: ReturnType<typeof userEvent.setup>, scope: HTMLElement, current: string, option: string) {
  await user.click(within(scope).getByRole("button", { name: current }));
  await user.click(within(scope).getByRole("option", { name: option }));
}

afterEach(() => {
  vi.unstubAllEnvs();
  vi.useRealTimers();
});

describe("receipts page", () => {
  it("shows the book, a missing date as '-', and the order toggle writes asc with page 1", async () => {
    const { router } = openPage();
    expect(await screen.findByText("11 Mar 2024")).toBeInTheDocument();
    expect(screen.getByText("Rp 135.000")).toBeInTheDocument();
    const budi = screen.getByText("Budi").closest("tr")!;
    expect(within(budi).getByText("-")).toBeInTheDocument();
    expect(within(budi).getByText("Zakat Maal")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Terbaru" }));
    await waitFor(() => expect(router.state.location.search).toBe("?order=asc&page=1"));
    expect(await screen.findByRole("button", { name: "Terlama" })).toBeInTheDocument();
  });
});

describe("receipt drawer", () => {
  it("opens on fitrah for one person at 45000 and the user's own date, and records the product inputs", async () => {
    // 01:30 in Jakarta on 11 March is still 10 March in UTC.
    vi.stubEnv("TZ", "Asia/Jakarta");
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2024-03-10T18:30:00Z"));
    const { bridge } = openPage({ create_zakat_receipt: () => ({ id: "r3" }) });
    const user = userEvent.setup();
    const drawer = await openDrawer(user);
    expect(within(drawer).getByRole("button", { name: "Zakat Fitrah" })).toHaveAttribute("aria-pressed", "true");
    expect(within(drawer).getByTestId("fitrah-total")).toHaveTextContent("Rp 45.000");
    expect(within(drawer).getByLabelText("Tanggal Terima *")).toHaveValue("2024-03-11");
    const save = within(drawer).getByRole("button", { name: "Simpan Penerimaan" });
    expect(save).toBeDisabled();

    await choose(user, drawer, "-- Pilih Muzakki --", "Ahmad");
    expect(save).toBeEnabled();
    await choose(user, drawer, "Ahmad", "-- Pilih Muzakki --");
    expect(save).toBeDisabled();
    await choose(user, drawer, "-- Pilih Muzakki --", "Ahmad");

    const persons = within(drawer).getByLabelText("Jumlah Jiwa *");
    await user.clear(persons);
    await user.type(persons, "3");
    expect(within(drawer).getByTestId("fitrah-total")).toHaveTextContent("Rp 135.000");
    await user.type(within(drawer).getByLabelText("Catatan Tambahan"), "   ");
    await user.click(save);
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "Catat Penerimaan Zakat" })).toBeNull());
    expect(bridge.callsOf("create_zakat_receipt")).toEqual([
      {
        data: { type: "fitrah", contact_id: "m1", effective_date: "2024-03-11", payment_channel_id: "1", jiwa: 3, nominal_per_jiwa: 45000 },
      },
    ]);
  });

  it("starts afresh after a successful save, but keeps an unsaved form across a close", async () => {
    openPage({ create_zakat_receipt: () => ({ id: "r3" }) });
    const user = userEvent.setup();
    let drawer = await openDrawer(user);
    await choose(user, drawer, "-- Pilih Muzakki --", "Budi");
    await user.click(within(drawer).getByRole("button", { name: "Zakat Maal" }));
    await user.type(within(drawer).getByLabelText("Harta / Basis Zakat Maal *"), "1000");
    await user.click(within(drawer).getByRole("button", { name: "Batal" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());

    drawer = await openDrawer(user);
    expect(within(drawer).getByLabelText("Harta / Basis Zakat Maal *")).toHaveValue(1000);
    await user.click(within(drawer).getByRole("button", { name: "Simpan Penerimaan" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());

    drawer = await openDrawer(user);
    expect(within(drawer).getByRole("button", { name: "-- Pilih Muzakki --" })).toBeInTheDocument();
    expect(within(drawer).getByRole("button", { name: "Zakat Fitrah" })).toHaveAttribute("aria-pressed", "true");
    expect(within(drawer).getByRole("button", { name: "Simpan Penerimaan" })).toBeDisabled();
  });

  it("a failed save keeps the drawer open with its values and the form message", async () => {
    openPage({
      create_zakat_receipt: () => {
        throw "Gagal mencatat penerimaan (500 Internal Server Error): {}";
      },
    });
    const user = userEvent.setup();
    const drawer = await openDrawer(user);
    await choose(user, drawer, "-- Pilih Muzakki --", "Ahmad");
    await user.click(within(drawer).getByRole("button", { name: "Simpan Penerimaan" }));
    expect(await within(drawer).findByText("Gagal menyimpan data.")).toBeInTheDocument();
    expect(within(drawer).getByRole("button", { name: "Ahmad" })).toBeInTheDocument();
  });

  it("clears the maal result when the wealth or the type changes, and drops a late answer", async () => {
    const answers: Array<(v: unknown) => void> = [];
    const { bridge } = openPage({ api_request: () => new Promise((r) => answers.push(r)) });
    const user = userEvent.setup();
    const drawer = await openDrawer(user);
    await user.click(within(drawer).getByRole("button", { name: "Zakat Maal" }));
    const wealth = within(drawer).getByLabelText("Harta / Basis Zakat Maal *");
    const calc = within(drawer).getByRole("button", { name: "Hitung Zakat Maal" });
    expect(calc).toBeDisabled();
    await user.type(wealth, "100000000");
    await user.click(calc);
    expect(bridge.callsOf("api_request")).toEqual([
      { request: { method: "POST", path: "/zakat/kalkulator", body: { type: "maal", amount: "100000000" } } },
    ]);
    await act(async () => answers[0]({ type: "maal", amount: 2500000 }));
    expect(within(drawer).getByTestId("maal-result")).toHaveTextContent("Zakat Maal (2.5%):Rp 2.500.000");

    await user.type(wealth, "0");
    expect(within(drawer).queryByTestId("maal-result")).toBeNull();

    await user.click(calc);
    await user.clear(wealth);
    await user.type(wealth, "5");
    await act(async () => answers[1]({ type: "maal", amount: 25000000 }));
    expect(within(drawer).queryByTestId("maal-result")).toBeNull();

    await user.click(calc);
    await act(async () => answers[2]({ type: "maal", amount: 0.125 }));
    expect(within(drawer).getByTestId("maal-result")).toBeInTheDocument();
    await user.click(within(drawer).getByRole("button", { name: "Zakat Fitrah" }));
    await user.click(within(drawer).getByRole("button", { name: "Zakat Maal" }));
    expect(within(drawer).queryByTestId("maal-result")).toBeNull();
  });
});
