import type { ReactNode } from "react";
import { useAuth } from "../../lib/auth/AuthContext";
import { ChallengeHost } from "../challenge/ChallengeHost";
import { AppHeader } from "./AppHeader";
import { frameAuth } from "./frameAuth";
import { PageTransition } from "./PageTransition";
import { Sidebar } from "./Sidebar";

/** The frame of a signed-in page; each page renders it, so it is mounted anew with every page. */
export function AppLayout({ title, children }: { title?: string; children?: ReactNode }) {
  const { user } = useAuth();
  const auth = frameAuth(user);
  return (
    <div className="flex h-full w-full overflow-hidden bg-slate-50 text-sm transition-colors duration-300 dark:bg-slate-950">
      <ChallengeHost userId={String(auth.user.id)} />
      <Sidebar auth={auth} />
      <div className="flex h-full min-w-0 flex-1 flex-col">
        <AppHeader auth={auth} title={title} />
        <main className="flex min-h-0 flex-1 flex-col overflow-x-hidden pr-6 pt-2">
          <PageTransition>{children}</PageTransition>
        </main>
      </div>
    </div>
  );
}
