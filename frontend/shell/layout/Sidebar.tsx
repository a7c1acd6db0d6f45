import { useState } from "react";
import { Link, useLocation } from "react-router";
import { motion } from "motion/react";
import { ChevronRight } from "lucide-react";
import clsx from "clsx";
import { SyncStatusCard } from "../status/SyncStatusCard";
import type { FrameAuth } from "./frameAuth";
import { bottomMenuItems, isActive, isAllowed, isSubMenuActive, menuItems, type MenuItem } from "./menu";

export const ACTIVE_MARKER = "sidebarActiveMenu";
const spring = { type: "spring", stiffness: 400, damping: 30 } as const;

function Marker({ id, rounded }: { id: string; rounded: string }) {
  return (
    <motion.span
      layoutId={id}
      data-marker={id}
      transition={spring}
      className={clsx("absolute inset-0 bg-emerald-50 shadow-sm shadow-emerald-500/10 dark:bg-emerald-500/10", rounded)}
    />
  );
}

const entryBase = "relative flex w-full items-center gap-3 rounded-xl px-3 py-2.5 text-left transition-colors";
const activeText = "font-semibold text-emerald-700 dark:text-emerald-400";
const idleText =
  "text-slate-500 hover:bg-slate-50 hover:text-slate-700 dark:text-slate-400 dark:hover:bg-slate-800 dark:hover:text-slate-200";

function PlainEntry({ item, pathname }: { item: MenuItem; pathname: string }) {
  const href = item.href ?? "/";
  const active = isActive(href, pathname, true);
  const Icon = item.icon;
  return (
    <Link to={href} aria-current={active ? "page" : undefined} className={clsx(entryBase, active ? activeText : idleText)}>
      {active ? <Marker id={ACTIVE_MARKER} rounded="rounded-xl" /> : null}
      <Icon className={clsx("relative h-5 w-5 shrink-0", active && "text-emerald-600 dark:text-emerald-400")} />
      <span className="relative">{item.title}</span>
    </Link>
  );
}

function GroupEntry({
  item,
  role,
  pathname,
  open,
  onToggle,
}: {
  item: MenuItem;
  role: string;
  pathname: string;
  open: boolean;
  onToggle: () => void;
}) {
  const active = item.basePath !== undefined && isActive(item.basePath, pathname);
  const folded = active && !open;
  const Icon = item.icon;
  return (
    <div>
      <button type="button" aria-expanded={open} onClick={onToggle} className={clsx(entryBase, folded ? activeText : idleText)}>
        {folded ? <Marker id={ACTIVE_MARKER} rounded="rounded-xl" /> : null}
        <Icon className={clsx("relative h-5 w-5 shrink-0", active && "text-emerald-600 dark:text-emerald-400")} />
        <span className="relative flex-1">{item.title}</span>
        <ChevronRight className={clsx("relative h-4 w-4 transition-transform duration-200", open && "rotate-90")} />
      </button>
      <div
        aria-hidden={!open}
        inert={!open}
        style={{ maxHeight: open ? "15rem" : 0, opacity: open ? 1 : 0, marginTop: open ? 4 : 0 }}
        className="overflow-hidden transition-all duration-300 ease-in-out"
      >
        <div className="relative flex flex-col gap-1 pl-11">
          <span className="absolute bottom-0 left-5 top-0 w-px bg-slate-200 dark:bg-slate-700" />
          {(item.subMenus ?? [])
            .filter((sub) => isAllowed(sub.roles, role))
            .map((sub) => {
              const subActive = isSubMenuActive(sub.href, pathname);
              return (
                <Link
                  key={sub.href}
                  to={sub.href}
                  aria-current={subActive ? "page" : undefined}
                  className={clsx("relative rounded-lg px-3 py-2 transition-colors", subActive ? activeText : idleText)}
                >
                  {subActive ? <Marker id={`${ACTIVE_MARKER}${sub.href}`} rounded="rounded-lg" /> : null}
                  <span className="relative">{sub.title}</span>
                </Link>
              );
            })}
        </div>
      </div>
    </div>
  );
}

/** The left navigation: the brand, the menu the user's role admits, the sync card and the bottom menu. */
export function Sidebar({ auth }: { auth: FrameAuth }) {
  const { pathname } = useLocation();
  const role = auth.user.role;
  // Only groups the user has toggled are here; the others are open exactly while active.
  const [openGroups, setOpenGroups] = useState<Record<string, boolean>>({});

  const main = menuItems.filter((item) => isAllowed(item.roles, role));
  const bottom = bottomMenuItems.filter((item) => isAllowed(item.roles, role));

  return (
    <aside className="my-6 ml-6 mr-4 flex h-[calc(100%-48px)] w-72 shrink-0 flex-col overflow-hidden rounded-2xl border border-slate-200 bg-white dark:border-slate-800 dark:bg-slate-900">
      <div className="flex h-20 shrink-0 flex-col justify-center border-b border-slate-200 px-6 dark:border-slate-800">
        <span className="text-xl font-extrabold text-slate-900 dark:text-slate-100">Sorvek</span>
        <span className="text-[10px] font-medium uppercase tracking-widest text-slate-400">Sistem manajemen masjid</span>
      </div>
      {/* In a low window (and more so with the sync card below it) the menu scrolls; its bar shows
          so, or an entry cut at the menu's lower edge would seem to lie under the card. */}
      <nav aria-label="Menu utama" className="scrollbar-shown flex min-h-0 flex-1 flex-col gap-1.5 overflow-y-auto px-4 py-6">
        {main.map((item) => {
          if (!item.subMenus) return <PlainEntry key={item.title} item={item} pathname={pathname} />;
          const active = item.basePath !== undefined && isActive(item.basePath, pathname);
          const open = openGroups[item.title] ?? active;
          return (
            <GroupEntry
              key={item.title}
              item={item}
              role={role}
              pathname={pathname}
              open={open}
              onToggle={() => setOpenGroups((prev) => ({ ...prev, [item.title]: !open }))}
            />
          );
        })}
      </nav>
      <SyncStatusCard />
      {bottom.length > 0 ? (
        <nav
          aria-label="Menu bawah"
          className="mt-auto flex flex-col gap-1.5 border-t border-slate-200 bg-white/50 p-4 dark:border-slate-800 dark:bg-slate-900/50"
        >
          {bottom.map((item) => (
            <PlainEntry key={item.title} item={item} pathname={pathname} />
          ))}
        </nav>
      ) : null}
    </aside>
  );
}
