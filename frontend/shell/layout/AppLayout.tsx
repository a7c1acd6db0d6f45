import type { ReactNode } from "react";
import { PageTransition } from "./PageTransition";

/**
 * The frame of a signed-in page. For now it shows the page title above the content; the sidebar,
 * header and device-approval host stand here once they exist.
 */
export function AppLayout({ title, children }: { title?: string; children?: ReactNode }) {
  return (
    <div className="flex h-full w-full overflow-hidden bg-slate-50 text-sm transition-colors duration-300 dark:bg-slate-950">
      <div className="flex min-w-0 flex-1 flex-col">
        <header className="flex h-[70px] shrink-0 items-center bg-white px-6 dark:bg-slate-900">
          {title ? <h1 className="text-lg font-bold">{title}</h1> : null}
        </header>
        <main className="flex min-h-0 flex-1 flex-col overflow-x-hidden pb-6 pl-6 pr-6 pt-2">
          <PageTransition>{children}</PageTransition>
        </main>
      </div>
    </div>
  );
}
