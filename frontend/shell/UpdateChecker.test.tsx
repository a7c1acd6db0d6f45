import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, render, screen, waitFor } from "@testing-library/react";
import { StrictMode } from "react";
import { installFakeBridge, type CommandHandler } from "../test/fakeBridge";
import { Toaster } from "../ui";
import { runUpdateCheck, UpdateChecker } from "./UpdateChecker";

const offered = { rid: 3, currentVersion: "0.1.1", version: "0.2.0", date: "2025-01-06T08:00:00Z", body: "Perbaikan", rawJson: {} };
const QUESTION = "Versi baru (0.2.0) tersedia. Anda menggunakan versi 0.1.1. Apakah Anda ingin mengupdate sekarang?";
const REFUSED = "Command plugin:process|restart not allowed by ACL";

// The toaster, and one whole run of the check against the given host answers.
async function run(handlers: Record<string, CommandHandler>) {
  const bridge = installFakeBridge({
    "plugin:process|restart": () => {
      throw REFUSED;
    },
    ...handlers,
  });
  render(<Toaster />);
  await act(() => runUpdateCheck());
  // The notification stack is a chunk of its own, fetched with the first notification.
  await act(async () => {
    await import("../ui/toastStack");
  });
  return bridge;
}

const toasts = () => screen.queryAllByRole("status").map((t) => t.textContent);

describe("UpdateChecker", () => {
  beforeEach(() => {
    vi.spyOn(console, "error").mockImplementation(() => {});
  });
  afterEach(() => vi.restoreAllMocks());

  it("runs once per start of the root, also under strict mode", async () => {
    const bridge = installFakeBridge({ "plugin:updater|check": () => null });
    render(
      <StrictMode>
        <UpdateChecker />
      </StrictMode>,
    );
    await waitFor(() => expect(bridge.callsOf("plugin:updater|check")).toEqual([{}]));
  });

  it("with no newer version shows nothing and writes nothing", async () => {
    const bridge = await run({ "plugin:updater|check": () => null });
    expect(bridge.callsOf("plugin:updater|check")).toEqual([{}]);
    expect(toasts()).toEqual([]);
    expect(bridge.callsOf("plugin:dialog|message")).toHaveLength(0);
    expect(console.error).not.toHaveBeenCalled();
  });

  it("a failing check ends in one console line, without toast or dialog", async () => {
    const bridge = await run({
      "plugin:updater|check": () => {
        throw "the update server answered 500";
      },
    });
    expect(console.error).toHaveBeenCalledWith("Update check failed:", "the update server answered 500");
    expect(console.error).toHaveBeenCalledTimes(1);
    expect(toasts()).toEqual([]);
    expect(bridge.callsOf("plugin:dialog|message")).toHaveLength(0);
  });

  it("offers the new version and, on 'Nanti Saja', does nothing more", async () => {
    const bridge = await run({ "plugin:updater|check": () => offered, "plugin:dialog|message": () => "Nanti Saja" });
    expect(bridge.callsOf("plugin:dialog|message")).toHaveLength(1);
    expect(bridge.callsOf("plugin:dialog|message")[0]).toEqual({
      message: QUESTION,
      title: "Update Aplikasi Tersedia",
      okLabel: "Update & Mulai Ulang",
      cancelLabel: "Nanti Saja",
    });
    expect(toasts()).toEqual(["Update Tersedia!Versi 0.2.0 siap untuk di-install."]);
    expect(bridge.callsOf("plugin:updater|download_and_install")).toHaveLength(0);
    expect(console.error).not.toHaveBeenCalled();
  });

  it("on 'Update & Mulai Ulang' announces the start and installs the found update; the refused restart ends in the console", async () => {
    const bridge = await run({
      "plugin:updater|check": () => offered,
      "plugin:dialog|message": () => "Update & Mulai Ulang",
      "plugin:updater|download_and_install": () => null,
    });
    expect(console.error).toHaveBeenCalledWith("Update check failed:", REFUSED);
    expect(bridge.callsOf("plugin:updater|download_and_install")).toEqual([{ rid: 3 }]);
    expect(bridge.callsOf("plugin:process|restart")).toEqual([{}]);
    expect(toasts()).toEqual([
      "Proses update dimulai...Aplikasi akan dimulai ulang setelah selesai.",
      "Update Tersedia!Versi 0.2.0 siap untuk di-install.",
    ]);
  });

  it("a failed download or verification ends in the console line and restarts nothing", async () => {
    const bridge = await run({
      "plugin:updater|check": () => offered,
      "plugin:dialog|message": () => "Update & Mulai Ulang",
      "plugin:updater|download_and_install": () => {
        throw "signature verification failed";
      },
    });
    expect(console.error).toHaveBeenCalledWith("Update check failed:", "signature verification failed");
    expect(bridge.callsOf("plugin:process|restart")).toHaveLength(0);
  });
});
