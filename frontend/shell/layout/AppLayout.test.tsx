import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { installFakeBridge } from "../../test/fakeBridge";
import { signedInStatus, signedOutStatus } from "../../test/renderApp";
import { renderFrame } from "../../test/renderFrame";

function signedIn(role = "super_admin", user: Record<string, unknown> = {}) {
  const status = signedInStatus(role);
  return installFakeBridge({
    get_auth_status: () => ({ ...status, user: { ...status.user, ...user } }),
    get_sync_status: () => ({ pending: 0, failed: 0 }),
    api_request: () => null,
    clear_auth_data: () => null,
  });
}

// The top-level entries of a menu in their order: plain links and group headers.
function entries(name: string): string[] {
  const nav = screen.queryByRole("navigation", { name });
  if (!nav) return [];
  return Array.from(nav.querySelectorAll(":scope > a, :scope > div > button")).map((e) => e.textContent ?? "");
}

// Which visible entries carry an active marker, and under which layout id; a folded sub-list keeps
// its marker out of sight.
function markers(): Array<[string, string]> {
  const shown = Array.from(document.querySelectorAll("[data-marker]")).filter((m) => !m.closest('[aria-hidden="true"]'));
  return shown.map((m) => [m.parentElement?.textContent ?? "", m.getAttribute("data-marker") ?? ""]);
}

async function openFrame(path: string, role?: string, user?: Record<string, unknown>) {
  const bridge = signedIn(role, user);
  const app = renderFrame(path);
  // The frame shows its fallbacks until the status check has answered.
  await screen.findByText(String(user?.name ?? "Ahmad"));
  return { bridge, ...app };
}

describe("sidebar menu", () => {
  beforeEach(() => {
    vi.spyOn(console, "error").mockImplementation(() => {});
  });
  afterEach(() => vi.restoreAllMocks());

  it.each([
    [
      "super_admin",
      ["Dashboard", "Kas Masjid", "Inventaris", "Agenda", "Laporan", "Zakat", "Tromol"],
      ["Manajemen Pengguna", "Pengaturan"],
    ],
    ["bendahara", ["Dashboard", "Kas Masjid", "Agenda", "Laporan", "Zakat", "Tromol"], []],
    ["sekretaris", ["Dashboard", "Inventaris"], []],
    // Admitted to the tromol routes, yet shown no Tromol group.
    ["petugas_zakat", ["Dashboard", "Agenda", "Zakat"], []],
    ["Super_Admin", ["Dashboard"], []],
  ])("a %s sees its entries", async (role, main, bottom) => {
    await openFrame("/dashboard", role);
    expect(entries("Menu utama")).toEqual(main);
    expect(entries("Menu bawah")).toEqual(bottom);
  });

  it("on /dashboard only the Dashboard entry is active; plain entries match exactly", async () => {
    await openFrame("/dashboard");
    expect(markers()).toEqual([["Dashboard", "sidebarActiveMenu"]]);
    expect(screen.getByRole("link", { name: "Kas Masjid" })).toHaveAttribute("href", "/kas");
  });

  it("on /tromol/history the Tromol group is open with Riwayat active and Daftar Kotak not", async () => {
    await openFrame("/tromol/history");
    expect(screen.getByRole("button", { name: "Tromol" })).toHaveAttribute("aria-expanded", "true");
    expect(markers()).toEqual([["Riwayat", "sidebarActiveMenu/tromol/history"]]);
    expect(screen.getByRole("link", { name: "Daftar Kotak" })).not.toHaveAttribute("aria-current");
  });

  it("folding the active group moves the marker to its header, and a second click opens it again", async () => {
    await openFrame("/tromol");
    const header = screen.getByRole("button", { name: "Tromol" });
    expect(markers()).toEqual([["Daftar Kotak", "sidebarActiveMenu/tromol"]]);
    await userEvent.click(header);
    expect(header).toHaveAttribute("aria-expanded", "false");
    expect(markers()).toEqual([["Tromol", "sidebarActiveMenu"]]);
    expect(screen.queryByRole("link", { name: "Daftar Kotak" })).toBeNull();
    await userEvent.click(header);
    expect(header).toHaveAttribute("aria-expanded", "true");
    expect(markers()).toEqual([["Daftar Kotak", "sidebarActiveMenu/tromol"]]);
  });

  it("a closed inactive group opens on a click, without becoming active", async () => {
    await openFrame("/dashboard");
    const header = screen.getByRole("button", { name: "Tromol" });
    expect(header).toHaveAttribute("aria-expanded", "false");
    await userEvent.click(header);
    expect(header).toHaveAttribute("aria-expanded", "true");
    expect(screen.getByRole("link", { name: "Riwayat" })).toHaveAttribute("href", "/tromol/history");
    expect(markers()).toEqual([["Dashboard", "sidebarActiveMenu"]]);
  });

  it("an entry whose page is not built leads to the not-found road: it is a plain link to its path", async () => {
    const { router } = await openFrame("/dashboard");
    await userEvent.click(screen.getByRole("link", { name: "Pengaturan" }));
    expect(router.state.location.pathname).toBe("/settings");
  });
});

describe("header", () => {
  beforeEach(() => {
    vi.spyOn(console, "error").mockImplementation(() => {});
  });
  afterEach(() => vi.restoreAllMocks());

  it("shows the title, the avatar's first character and the role with its first _ as a space", async () => {
    await openFrame("/dashboard", "petugas_zakat", { name: "umar" });
    expect(screen.getByRole("heading", { name: "Halaman Uji" })).toBeInTheDocument();
    expect(screen.getByTestId("user-avatar")).toHaveTextContent(/^u$/);
    expect(screen.getByText("petugas zakat")).toHaveClass("uppercase");
  });

  it("an empty name gives an empty avatar", async () => {
    signedIn("bendahara", { name: "" });
    renderFrame("/dashboard");
    await screen.findByText("bendahara");
    expect(screen.getByTestId("user-avatar")).toHaveTextContent(/^$/);
  });

  it("a frame without a signed-in user shows the fallbacks and the full super_admin menu", async () => {
    installFakeBridge({ get_auth_status: () => signedOutStatus, get_sync_status: () => ({ pending: 0, failed: 0 }) });
    renderFrame("/dashboard");
    expect(await screen.findByText("Memuat...")).toBeInTheDocument();
    expect(screen.getByTestId("user-avatar")).toHaveTextContent("M");
    expect(screen.getByText("super admin")).toBeInTheDocument();
    expect(entries("Menu bawah")).toEqual(["Manajemen Pengguna", "Pengaturan"]);
  });

  it("the theme switch writes the choice and raises its button; an unknown stored choice raises none", async () => {
    window.localStorage.setItem("app-theme", "blue");
    await openFrame("/dashboard");
    const buttons = ["Mode Terang", "Mode Gelap", "Ikuti Sistem"].map((n) => screen.getByRole("button", { name: n }));
    expect(buttons.map((b) => b.getAttribute("aria-pressed"))).toEqual(["false", "false", "false"]);
    await userEvent.click(buttons[1]);
    expect(window.localStorage.getItem("app-theme")).toBe("dark");
    expect(document.documentElement).toHaveClass("dark");
    expect(buttons.map((b) => b.getAttribute("aria-pressed"))).toEqual(["false", "true", "false"]);
  });

  it("the user menu shows the e-mail, closes on the layer and on Escape, and 'Keluar Sistem' logs out", async () => {
    const { bridge } = await openFrame("/dashboard");
    const chip = screen.getByRole("button", { name: /Ahmad/ });
    const menu = screen.getByRole("menu", { hidden: true });
    expect(menu).toHaveAttribute("aria-hidden", "true");
    await userEvent.click(chip);
    expect(chip).toHaveAttribute("aria-expanded", "true");
    expect(within(menu).getByText("ahmad@masjid.id")).toBeInTheDocument();
    await userEvent.click(screen.getByTestId("user-menu-layer"));
    expect(chip).toHaveAttribute("aria-expanded", "false");

    await userEvent.click(chip);
    await userEvent.tab();
    expect(within(menu).getByRole("menuitem", { name: "Profil Saya" })).toHaveFocus();
    await userEvent.tab();
    expect(within(menu).getByRole("menuitem", { name: "Keluar Sistem" })).toHaveFocus();
    await userEvent.keyboard("{Escape}");
    expect(chip).toHaveAttribute("aria-expanded", "false");
    expect(menu).toHaveAttribute("aria-hidden", "true");
    expect(chip).toHaveFocus();

    await userEvent.click(chip);
    await userEvent.click(within(menu).getByRole("menuitem", { name: "Keluar Sistem" }));
    await waitFor(() => expect(bridge.callsOf("clear_auth_data")).toHaveLength(1));
    expect(bridge.callsOf("api_request")).toEqual([{ request: { method: "POST", path: "/auth/logout" } }]);
    await act(async () => {});
    expect(screen.getByText("Memuat...")).toBeInTheDocument();
  });

  it.each(["super_admin", "bendahara", "sekretaris", "petugas_zakat"])(
    "a %s reaches the profile from the user menu, above the logout",
    async (role) => {
      const { router } = await openFrame("/dashboard", role);
      await userEvent.click(screen.getByRole("button", { name: /Ahmad/ }));
      const items = within(screen.getByRole("menu")).getAllByRole("menuitem");
      expect(items.map((i) => i.textContent)).toEqual(["Profil Saya", "Keluar Sistem"]);
      await userEvent.click(items[0]);
      expect(router.state.location.pathname).toBe("/profile");
    },
  );
});
