import { useEffect, useRef, useState } from "react";
import { Bell, ChevronDown, LogOut, Monitor, Moon, Sun, User, type LucideIcon } from "lucide-react";
import { Link } from "react-router";
import clsx from "clsx";
import { useAuth } from "../../lib/auth/AuthContext";
import { useTheme, type ThemeChoice } from "../theme/ThemeProvider";
import type { FrameAuth } from "./frameAuth";

interface ThemeButton {
  value: ThemeChoice;
  label: string;
  icon: LucideIcon;
}

const themeButtons: readonly ThemeButton[] = [
  { value: "light", label: "Mode Terang", icon: Sun },
  { value: "dark", label: "Mode Gelap", icon: Moon },
  { value: "system", label: "Ikuti Sistem", icon: Monitor },
];

function chosenLook(value: ThemeChoice, isDark: boolean): string {
  if (value === "light") return "bg-white text-amber-500 shadow-sm";
  if (value === "dark") return "bg-slate-700 text-blue-400 shadow-sm";
  return clsx("text-emerald-500 shadow-sm", isDark ? "bg-slate-700" : "bg-white");
}

function ThemeSwitch() {
  const { theme, setTheme, isDark } = useTheme();
  return (
    <div className="flex items-center gap-1 rounded-full bg-slate-100 p-1 dark:bg-slate-800">
      {themeButtons.map(({ value, label, icon: Icon }) => {
        const chosen = theme === value;
        return (
          <button
            key={value}
            type="button"
            title={label}
            aria-label={label}
            aria-pressed={chosen}
            onClick={() => setTheme(value)}
            className={clsx(
              "flex h-7 w-7 items-center justify-center rounded-full transition",
              chosen ? chosenLook(value, isDark) : "text-slate-400 hover:text-slate-600 dark:hover:text-slate-200",
            )}
          >
            <Icon className="h-4 w-4" />
          </button>
        );
      })}
    </div>
  );
}

/** "super_admin" reads SUPER ADMIN: the first "_" becomes a space, the capitals come from the style. */
export function roleLabel(role: string): string {
  return role.replace("_", " ");
}

function UserMenu({ auth }: { auth: FrameAuth }) {
  const { logout } = useAuth();
  const [open, setOpen] = useState(false);
  const chip = useRef<HTMLButtonElement>(null);
  const { name, email, role } = auth.user;

  // Escape closes an open menu from anywhere and gives the focus back to the chip that opened it.
  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      setOpen(false);
      chip.current?.focus();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [open]);
  return (
    <div className="relative">
      {open ? <div data-testid="user-menu-layer" className="fixed inset-0 z-40" onClick={() => setOpen(false)} /> : null}
      <button
        ref={chip}
        type="button"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((v) => !v)}
        // WebKit's own ring (outline-style auto) is drawn round the chip's pieces, which the turned
        // chevron of an open menu adds to in steps; a solid outline of the same colour, width and
        // offset is drawn round the chip's own rounded edge.
        className="relative z-50 flex items-center gap-3 rounded-full text-left focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-[color:-webkit-focus-ring-color]"
      >
        <span
          data-testid="user-avatar"
          className="flex h-9 w-9 shrink-0 items-center justify-center rounded-full bg-emerald-600 font-bold text-white dark:bg-emerald-500"
        >
          {Array.from(name)[0] ?? ""}
        </span>
        <span className="hidden flex-col sm:flex">
          <span className="flex items-center gap-1 font-bold text-slate-900 dark:text-slate-100">
            {name}
            <ChevronDown className={clsx("h-3.5 w-3.5 transition-transform duration-200", open && "rotate-180")} />
          </span>
          <span className="text-[10px] font-bold uppercase text-slate-400">{roleLabel(role)}</span>
        </span>
      </button>
      <div
        role="menu"
        aria-hidden={!open}
        inert={!open}
        className={clsx(
          "absolute right-0 top-[120%] z-50 w-52 rounded-3xl border border-slate-100 bg-white p-2 shadow-2xl transition duration-200 dark:border-slate-800 dark:bg-slate-900",
          open ? "visible translate-y-0 opacity-100" : "invisible -translate-y-2 opacity-0",
        )}
      >
        <div className="px-3 py-2">
          <p className="text-[10px] font-bold uppercase tracking-widest text-slate-400">Sesi Aktif</p>
          <p className="truncate text-sm font-medium text-slate-700 dark:text-slate-200">{email}</p>
        </div>
        <Link
          to="/profile"
          role="menuitem"
          onClick={() => setOpen(false)}
          className="flex w-full items-center gap-2 rounded-2xl px-3 py-2.5 text-sm font-bold text-slate-700 hover:bg-slate-100 dark:text-slate-200 dark:hover:bg-slate-800"
        >
          <User className="h-4 w-4" />
          Profil Saya
        </Link>
        <button
          type="button"
          role="menuitem"
          onClick={() => {
            // A failed logout has already been reported by the context; the user stays signed in.
            logout().catch((err: unknown) => console.error("Logout failed", err));
          }}
          className="flex w-full items-center gap-2 rounded-2xl px-3 py-2.5 text-sm font-bold text-red-600 hover:bg-red-50 dark:hover:bg-red-500/10"
        >
          <LogOut className="h-4 w-4" />
          Keluar Sistem
        </button>
      </div>
    </div>
  );
}

/** The row above a page's content: its title, the theme switch, the bell and the user menu. */
export function AppHeader({ auth, title }: { auth: FrameAuth; title?: string }) {
  return (
    <header className="flex h-[70px] shrink-0 items-center justify-between bg-white pr-6 transition-colors duration-300 dark:bg-slate-900">
      <div>{title ? <h1 className="text-lg font-bold text-slate-900 dark:text-slate-100">{title}</h1> : null}</div>
      <div className="flex items-center gap-2 sm:gap-4">
        <ThemeSwitch />
        <button
          type="button"
          aria-label="Notifikasi"
          className="flex h-9 w-9 items-center justify-center rounded-full text-slate-500 hover:bg-slate-100 dark:text-slate-400 dark:hover:bg-slate-800"
        >
          <Bell className="h-5 w-5" />
        </button>
        <span className="h-8 w-px bg-slate-200 dark:bg-slate-700" />
        <UserMenu auth={auth} />
      </div>
    </header>
  );
}
