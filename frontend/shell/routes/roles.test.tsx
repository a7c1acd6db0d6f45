// Who may open which page, through the real route table: every path for each of the four roles
// ends on its page or on the dashboard. The table is written out here, not read from lib/access.ts,
// so that a changed role of a path fails this test.
import { describe, expect, it } from "vitest";
import { screen, waitFor, within } from "@testing-library/react";
import { installFakeBridge } from "../../test/fakeBridge";
import { renderApp, signedInStatus } from "../../test/renderApp";
import { pageRoutes } from "./signedIn";

const ROLES = ["super_admin", "bendahara", "petugas_zakat", "sekretaris"] as const;
type Role = (typeof ROLES)[number];

const ALL = ROLES;
const ZAKAT: readonly Role[] = ["super_admin", "bendahara", "petugas_zakat"];
const FINANCE: readonly Role[] = ["super_admin", "bendahara"];
const INVENTORY: readonly Role[] = ["super_admin", "sekretaris"];
const ADMIN: readonly Role[] = ["super_admin"];

/** Each path, the text its page shows once drawn (the frame's title, or the bare page's own) and who may open it. */
const table: Record<string, { shows: string; open: readonly Role[] }> = {
  "/dashboard": { shows: "Dashboard", open: ALL },
  "/profile": { shows: "Profil Saya", open: ALL },
  "/zakat/muzakki": { shows: "Pengelola Muzakki", open: ZAKAT },
  "/zakat/mustahiq": { shows: "Pengelola Zakat", open: ZAKAT },
  "/zakat/penerimaan": { shows: "Penerimaan Zakat", open: ZAKAT },
  "/zakat/penyaluran": { shows: "Penyaluran Zakat", open: ZAKAT },
  "/agenda": { shows: "Pengelola Agenda", open: ZAKAT },
  "/tromol": { shows: "Pengelola Tromol", open: ZAKAT },
  "/tromol/history": { shows: "Tromol", open: ZAKAT },
  "/tromol/input": { shows: "Kotak Tromol", open: ZAKAT },
  "/kas": { shows: "Pengelola Kas", open: FINANCE },
  "/laporan": { shows: "Laporan Keuangan", open: FINANCE },
  "/inventaris": { shows: "Pengelola Inventaris", open: INVENTORY },
  "/settings": { shows: "Pengaturan Sistem", open: ADMIN },
  "/user-management": { shows: "Manajemen Pengguna", open: ADMIN },
};

function open(path: string, role: string) {
  // Only the session is answered: a page whose data fails still draws its frame and its error.
  installFakeBridge({ get_auth_status: () => signedInStatus(role), start_app_pulse: () => null });
  return renderApp(path);
}

/** The frame's title (a page may repeat it in its own heading), or a text of a page without a frame. */
const drawn = async (text: string, framed: boolean) =>
  framed ? within(await screen.findByRole("banner")).findByRole("heading", { level: 1, name: text }) : screen.findByText(text);

const cases = Object.entries(table).flatMap(([path, { shows, open: roles }]) =>
  ROLES.map((role) => ({ path, role, shows, ends: roles.includes(role) ? path : "/dashboard" })),
);

describe("the role table", () => {
  it("has a row for every path of the route table", () => {
    expect(Object.keys(table).sort()).toEqual(pageRoutes.map((route) => route.path).sort());
  });

  it.each(cases)("$role opening $path ends on $ends", async ({ path, role, shows, ends }) => {
    const { router } = open(path, role);
    const framed = pageRoutes.find((route) => route.path === path)?.bare !== true;
    if (ends === path) {
      expect(await drawn(shows, framed)).toBeInTheDocument();
      expect(router.state.location.pathname).toBe(path);
    } else {
      expect(await drawn("Dashboard", true)).toBeInTheDocument();
      expect(router.state.location.pathname).toBe("/dashboard");
      expect(router.state.historyAction).toBe("REPLACE");
    }
  });

  it("tells roles apart by their exact name", async () => {
    const { router } = open("/settings", "Super_Admin");
    await waitFor(() => expect(router.state.location.pathname).toBe("/dashboard"));
    expect(screen.queryByRole("heading", { level: 1, name: "Pengaturan Sistem" })).toBeNull();
  });
});
