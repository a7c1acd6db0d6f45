import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from "react";
import { setWindowTheme } from "../../lib/host";

export type ThemeChoice = "light" | "dark" | "system";

export const THEME_STORAGE_KEY = "app-theme";
const DARK_QUERY = "(prefers-color-scheme: dark)";

interface ThemeContextValue {
  /** The stored choice as it stands; an unknown stored text is kept and shows the light look. */
  theme: string;
  setTheme: (theme: string) => void;
  isDark: boolean;
}

const ThemeContext = createContext<ThemeContextValue | null>(null);

function readStoredChoice(): string {
  try {
    return window.localStorage.getItem(THEME_STORAGE_KEY) || "system";
  } catch {
    return "system";
  }
}

export function ThemeProvider({ children }: { children: ReactNode }) {
  const [theme, setThemeState] = useState<string>(readStoredChoice);
  const [isDark, setIsDark] = useState(false);

  const setTheme = useCallback((next: string) => {
    setThemeState(next);
    try {
      window.localStorage.setItem(THEME_STORAGE_KEY, next);
    } catch {
      // Storage refused (private mode): the choice still holds for this run.
    }
  }, []);

  useEffect(() => {
    const media = window.matchMedia(DARK_QUERY);
    const apply = () => {
      const dark = theme === "dark" || (theme === "system" && media.matches);
      setIsDark(dark);
      document.documentElement.classList.toggle("dark", dark);
      // The web view answers the colour-scheme query from the window's native theme, so the two
      // are kept in step; a refused request changes nothing on the page.
      try {
        setWindowTheme(dark ? "dark" : "light").catch(() => {});
      } catch {
        // ignored as above
      }
    };
    apply();
    const onChange = () => {
      if (theme === "system") apply();
    };
    media.addEventListener("change", onChange);
    return () => media.removeEventListener("change", onChange);
  }, [theme]);

  const value = useMemo(() => ({ theme, setTheme, isDark }), [theme, setTheme, isDark]);
  return <ThemeContext.Provider value={value}>{children}</ThemeContext.Provider>;
}

export function useTheme(): ThemeContextValue {
  const ctx = useContext(ThemeContext);
  if (!ctx) throw new Error("useTheme must be used within a ThemeProvider");
  return ctx;
}
