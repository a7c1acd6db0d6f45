import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { installFakeBridge } from "../../test/fakeBridge";
import { renderApp, signedOutStatus } from "../../test/renderApp";
import { loginFailureMessages } from "./LoginPage";

const user = { id: "3", name: "Umar", email: "umar@masjid.id", role: "bendahara" };

function fields() {
  return {
    email: screen.getByPlaceholderText("Alamat Email"),
    password: screen.getByPlaceholderText("Kata Sandi"),
    submit: screen.getByRole("button", { name: /Masuk Sekarang/ }),
  };
}

async function openLogin(loginReply: (body: unknown) => unknown) {
  const bridge = installFakeBridge({
    get_auth_status: () => signedOutStatus,
    set_auth_data: () => null,
    api_request: (args) => {
      const req = args.request as { path: string; body?: unknown };
      if (req.path === "/auth/login") return loginReply(req.body);
      return null;
    },
  });
  const app = renderApp("/login");
  await screen.findByRole("heading", { name: "Login Akses" });
  return { bridge, ...app };
}

describe("LoginPage", () => {
  beforeEach(() => {
    vi.spyOn(console, "error").mockImplementation(() => {});
  });
  afterEach(() => vi.restoreAllMocks());

  it("shows both errors for empty fields and sends nothing", async () => {
    const { bridge } = await openLogin(() => null);
    await userEvent.click(fields().submit);
    expect(screen.getByText("Alamat email wajib diisi")).toBeInTheDocument();
    expect(screen.getByText("Kata sandi wajib diisi")).toBeInTheDocument();
    expect(bridge.callsOf("api_request")).toHaveLength(0);
  });

  it("drops an error once the field holds three characters", async () => {
    await openLogin(() => null);
    await userEvent.click(fields().submit);
    await userEvent.type(fields().password, "ab");
    expect(screen.getByText("Kata sandi wajib diisi")).toBeInTheDocument();
    await userEvent.type(fields().password, "c");
    expect(screen.queryByText("Kata sandi wajib diisi")).toBeNull();
  });

  it("lower-cases the e-mail and strips its whitespace, and signs in to /dashboard", async () => {
    const { bridge, router } = await openLogin(() => ({ data: { token: "tok-9", user } }));
    const f = fields();
    expect(f.email).toHaveFocus();
    await userEvent.type(f.email, " Umar @Masjid.ID ");
    expect(f.email).toHaveValue("umar@masjid.id");
    await userEvent.type(f.password, "rahasia");
    await userEvent.click(screen.getByLabelText("Ingat saya"));
    await userEvent.click(f.submit);
    expect(bridge.callsOf("api_request")[0]).toStrictEqual({
      request: { method: "POST", path: "/auth/login", body: { email: "umar@masjid.id", password: "rahasia" } },
    });
    await waitFor(() => expect(router.state.location.pathname).toBe("/dashboard"));
    expect(bridge.callsOf("set_auth_data")).toEqual([{ token: "tok-9", user }]);
    await screen.findByRole("heading", { name: "Dashboard" });
  });

  it("hands a challenge to the waiting page as navigation state", async () => {
    const { router } = await openLogin(() => ({ status: "challenge", data: { challenge_token: "ch-1" } }));
    await userEvent.type(fields().email, "a@b.c");
    await userEvent.type(fields().password, "x");
    await userEvent.click(fields().submit);
    await waitFor(() => expect(router.state.location.pathname).toBe("/login/waiting"));
    expect(router.state.location.state).toEqual({ challengeToken: "ch-1" });
    expect(router.state.historyAction).toBe("PUSH");
  });

  it.each([
    { name: "a command error text", failure: "Unauthorized", email: "Error Sistem: Unauthorized" },
    { name: "a reply without data", reply: { message: "ok" }, email: "Gagal terhubung ke server." },
    { name: "a null reply", reply: null, email: "Gagal terhubung ke server." },
  ])("shows the message for $name and empties the password", async ({ failure, reply, email }) => {
    await openLogin(() => {
      if (failure !== undefined) throw failure;
      return reply;
    });
    await userEvent.type(fields().email, "a@b.c");
    await userEvent.type(fields().password, "salah");
    await userEvent.click(fields().submit);
    expect(await screen.findByText(email)).toBeInTheDocument();
    expect(screen.queryByText("Kata sandi wajib diisi")).toBeNull();
    expect(fields().password).toHaveValue("");
    expect(fields().submit).not.toBeDisabled();
  });

  it("a signed-in reply lacking the token ends on /login without a message", async () => {
    const { router, bridge } = await openLogin(() => ({ data: { user } }));
    bridge.on("set_auth_data", (args) => {
      if (args.token === undefined) throw "invalid args `token` for command `set_auth_data`: missing field";
      return null;
    });
    await userEvent.type(fields().email, "a@b.c");
    await userEvent.type(fields().password, "x");
    await userEvent.click(fields().submit);
    // The page went to /dashboard, whose guard sent it back: /login again, by a replace.
    await waitFor(() => expect(bridge.callsOf("set_auth_data")).toHaveLength(1));
    await waitFor(() => {
      expect(router.state.location.pathname).toBe("/login");
      expect(router.state.historyAction).toBe("REPLACE");
    });
    expect(await screen.findByPlaceholderText("Kata Sandi")).toHaveValue("");
    expect(screen.queryByText(/Error Sistem|Gagal/)).toBeNull();
  });

  it("asks for the dashboard's data only once the session is stored, and the dashboard asks for nothing again", async () => {
    const { bridge } = await openLogin(() => null);
    let stored!: (v: unknown) => void;
    bridge.on("set_auth_data", () => new Promise((r) => (stored = r)));
    // Whether the dashboard was on screen when each of its requests left: asked for ahead, it was not.
    const drawnAtRequest: boolean[] = [];
    const drawn = () => (document.body.textContent ?? "").includes("Assalamu'alaikum");
    bridge.on("list_agenda", () => {
      drawnAtRequest.push(drawn());
      return { data: [] };
    });
    bridge.on("api_request", (args) => {
      const req = args.request as { path: string };
      if (req.path === "/auth/login") return { data: { token: "tok-9", user } };
      drawnAtRequest.push(drawn());
      return null;
    });
    const dashboardCalls = () => bridge.callsOf("api_request").filter((a) => (a.request as { path: string }).path.startsWith("/dashboard"));
    await userEvent.type(fields().email, "umar@masjid.id");
    await userEvent.type(fields().password, "rahasia");
    await userEvent.click(fields().submit);
    await waitFor(() => expect(bridge.callsOf("set_auth_data")).toHaveLength(1));
    // Before the host holds the token, a request would go out without it.
    expect(dashboardCalls()).toHaveLength(0);
    expect(bridge.callsOf("list_agenda")).toHaveLength(0);
    // Outside act, as in the window: React renders in a task of its own scheduler.
    stored(null);
    await screen.findByText(/Assalamu'alaikum, Umar/);
    await waitFor(() => expect(screen.queryAllByTestId("placeholder-row")).toHaveLength(0));
    expect(dashboardCalls()).toEqual([{ request: { method: "GET", path: "/dashboard?range=this_month" } }]);
    expect(bridge.callsOf("list_agenda")).toEqual([{ params: "" }]);
    expect(drawnAtRequest).toEqual([false, false]);
  });

  it("blocks a second submit while the first is processing", async () => {
    let answer!: (v: unknown) => void;
    const { bridge } = await openLogin(() => new Promise((r) => (answer = r)));
    await userEvent.type(fields().email, "a@b.c");
    await userEvent.type(fields().password, "x");
    await userEvent.click(fields().submit);
    const busy = screen.getByRole("button", { name: "Memproses..." });
    expect(busy).toBeDisabled();
    fireEvent.submit(busy.closest("form")!);
    expect(bridge.callsOf("api_request")).toHaveLength(1);
    await act(async () => answer({ status: "challenge", data: { challenge_token: "t" } }));
  });
});

describe("loginFailureMessages", () => {
  const failure = (data: unknown) => ({ response: { data, status: 500 } });
  it.each([
    { data: "API Error (422): x", expected: { email: "Error Sistem: API Error (422): x" } },
    {
      data: { errors: { email: ["Email tidak terdaftar", "kedua"], password: ["Terlalu pendek"] }, message: "ignored" },
      expected: { email: "Email tidak terdaftar", password: "Terlalu pendek" },
    },
    { data: { errors: { password: ["Salah"] } }, expected: { password: "Salah" } },
    { data: { message: "Akun dikunci" }, expected: { email: "Akun dikunci" } },
    { data: 42, expected: { email: "Gagal terhubung ke server." } },
  ])("maps $data", ({ data, expected }) => {
    expect(loginFailureMessages(failure(data))).toEqual(expected);
  });

  it("maps a failure that is no API failure at all to the connection text", () => {
    expect(loginFailureMessages(new TypeError("x"))).toEqual({ email: "Gagal terhubung ke server." });
  });
});
