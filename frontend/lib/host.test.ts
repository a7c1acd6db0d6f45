import { describe, expect, it } from "vitest";
import { installFakeBridge } from "../test/fakeBridge";
import { askDialog, checkForUpdate, invokeCommand, listenEvent, NO_HOST_TEXT, setWindowTheme, windowDragRegion } from "./host";

describe("host bindings", () => {
  it("rejects with a clear text when the page runs outside the desktop window", async () => {
    await expect(invokeCommand("get_auth_status")).rejects.toBe(NO_HOST_TEXT);
    await expect(listenEvent("network-status", () => {})).rejects.toBe(NO_HOST_TEXT);
  });

  it("passes the argument object through and the command's error text back", async () => {
    const bridge = installFakeBridge({
      echo: (args) => args,
      broken: () => {
        throw "Database not found";
      },
    });
    await expect(invokeCommand("echo", { id: "7" })).resolves.toEqual({ id: "7" });
    await expect(invokeCommand("broken")).rejects.toBe("Database not found");
    expect(bridge.callsOf("broken")).toEqual([{}]);
  });

  it("turns a thrown Error of the bridge into its message text", async () => {
    installFakeBridge({
      odd: () => {
        throw new Error("bridge gone");
      },
    });
    await expect(invokeCommand("odd")).rejects.toBe("bridge gone");
  });

  it("delivers host events until unsubscribed, then stops and tells the host", async () => {
    const bridge = installFakeBridge();
    const seen: unknown[] = [];
    const unlisten = await listenEvent<string>("network-status", (e) => seen.push(e.payload));
    expect(bridge.callsOf("plugin:event|listen")[0]).toMatchObject({
      event: "network-status",
      target: { kind: "Any" },
    });
    bridge.emit("network-status", "offline");
    bridge.emit("session-revoked");
    await unlisten();
    bridge.emit("network-status", "online");
    expect(seen).toEqual(["offline"]);
    expect(bridge.callsOf("plugin:event|unlisten")).toEqual([{ event: "network-status", eventId: 1 }]);
  });

  it("sends the window theme with the main window's label", async () => {
    const bridge = installFakeBridge();
    await setWindowTheme("dark");
    expect(bridge.callsOf("plugin:window|set_theme")).toEqual([{ label: "main", value: "dark" }]);
  });

  it("answers true from askDialog only for the OK label", async () => {
    const bridge = installFakeBridge({ "plugin:dialog|message": () => "Nanti Saja" });
    const opts = { title: "T", okLabel: "Update", cancelLabel: "Nanti Saja" };
    await expect(askDialog("Q?", opts)).resolves.toBe(false);
    bridge.on("plugin:dialog|message", () => "Update");
    await expect(askDialog("Q?", opts)).resolves.toBe(true);
    expect(bridge.callsOf("plugin:dialog|message")[0]).toEqual({ message: "Q?", ...opts });
  });

  it("reports no update for a null check and the handle for an offered one", async () => {
    const bridge = installFakeBridge({ "plugin:updater|check": () => null });
    await expect(checkForUpdate()).resolves.toBeNull();
    bridge.on("plugin:updater|check", () => ({ rid: 4, currentVersion: "1.0.0", version: "1.1.0", date: null, body: "", rawJson: {} }));
    await expect(checkForUpdate()).resolves.toMatchObject({ available: true, version: "1.1.0", currentVersion: "1.0.0", rid: 4 });
  });

  it("starts dragging on a single press and toggles maximize on a double press", () => {
    const bridge = installFakeBridge();
    const el = document.createElement("div");
    const press = (detail: number, button = 0, target: EventTarget = el) =>
      windowDragRegion.onMouseDown({ button, detail, target, currentTarget: el });
    press(1);
    press(2);
    press(1, 2);
    press(1, 0, document.createElement("button"));
    expect(bridge.calls.map((c) => c.cmd)).toEqual(["plugin:window|start_dragging", "plugin:window|internal_toggle_maximize"]);
  });
});
