import { describe, expect, it } from "vitest";
import { act, render, screen } from "@testing-library/react";
import { installFakeBridge } from "../../test/fakeBridge";
import { THEME_STORAGE_KEY, ThemeProvider, useTheme } from "./ThemeProvider";

// A colour-scheme query that answers from the native window theme, as the web view does.
function installNativeTheme(bridge: ReturnType<typeof installFakeBridge>) {
  let dark = false;
  const listeners = new Set<() => void>();
  bridge.on("plugin:window|set_theme", (args) => {
    const next = args.value === "dark";
    if (next !== dark) {
      dark = next;
      for (const l of listeners) l();
    }
    return null;
  });
  window.matchMedia = (query: string) =>
    ({
      get matches() {
        return dark;
      },
      media: query,
      addEventListener: (_: string, l: () => void) => listeners.add(l),
      removeEventListener: (_: string, l: () => void) => listeners.delete(l),
    }) as unknown as MediaQueryList;
  return { fire: () => listeners.forEach((l) => l()) };
}

let theme!: ReturnType<typeof useTheme>;
function Probe() {
  theme = useTheme();
  return <span>{theme.isDark ? "gelap" : "terang"}</span>;
}

function mount() {
  return render(
    <ThemeProvider>
      <Probe />
    </ThemeProvider>,
  );
}

async function flush() {
  await act(async () => {});
}

describe("ThemeProvider", () => {
  it("starts on system with the light look and sets the native theme to light", async () => {
    const bridge = installFakeBridge();
    installNativeTheme(bridge);
    mount();
    await flush();
    expect(theme.theme).toBe("system");
    expect(screen.getByText("terang")).toBeInTheDocument();
    expect(bridge.callsOf("plugin:window|set_theme").at(-1)).toEqual({ label: "main", value: "light" });
  });

  it.each([
    { name: "dark then system stays dark", steps: ["dark", "system"], dark: true },
    { name: "light then system is light", steps: ["light", "system"], dark: false },
    { name: "an unknown text gives the light look", steps: ["blue"], dark: false },
  ])("$name", async ({ steps, dark }) => {
    const bridge = installFakeBridge();
    installNativeTheme(bridge);
    mount();
    for (const step of steps) {
      await act(async () => theme.setTheme(step));
    }
    await flush();
    expect(theme.isDark).toBe(dark);
    expect(document.documentElement.classList.contains("dark")).toBe(dark);
    expect(window.localStorage.getItem(THEME_STORAGE_KEY)).toBe(steps.at(-1));
  });

  it("brings a stored dark choice back at the next start", async () => {
    window.localStorage.setItem(THEME_STORAGE_KEY, "dark");
    installNativeTheme(installFakeBridge());
    mount();
    await flush();
    expect(theme.theme).toBe("dark");
    expect(document.documentElement).toHaveClass("dark");
  });

  it("ignores a refused native theme request and still switches the class", async () => {
    const bridge = installFakeBridge();
    installNativeTheme(bridge);
    bridge.on("plugin:window|set_theme", () => {
      throw "Command plugin:window|set_theme not allowed by ACL";
    });
    mount();
    await act(async () => theme.setTheme("dark"));
    expect(document.documentElement).toHaveClass("dark");
  });

  it("ignores colour-scheme changes while light or dark is chosen", async () => {
    const bridge = installFakeBridge();
    const native = installNativeTheme(bridge);
    mount();
    await act(async () => theme.setTheme("light"));
    const before = bridge.callsOf("plugin:window|set_theme").length;
    act(() => native.fire());
    expect(bridge.callsOf("plugin:window|set_theme").length).toBe(before);
  });

  it("refuses use outside the provider", () => {
    expect(() => render(<Probe />)).toThrow("useTheme must be used within a ThemeProvider");
  });
});
