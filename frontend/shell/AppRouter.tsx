import { startTransition, useCallback, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { Router, UNSAFE_createBrowserHistory as createBrowserHistory, type Location, type NavigationType } from "react-router";

interface HistoryState {
  action: NavigationType;
  location: Location;
}

/**
 * The address bar's router. A move to another page renders as a transition, so the page shown stays
 * until the next one's chunk is in; a change of the query alone (a list's tab, filter, sort or page)
 * renders at once, because a transition there holds the press back behind the scheduler's slices
 * before the list even asks for its rows. So does a move to a page whose code is already in:
 * nothing suspends, and a transition would only slice its render between the frames of the screen
 * it leaves. A caller may still make its own move a transition (the sign-in does, see LoginPage).
 */
export function AppRouter({ children, loaded = () => false }: { children: ReactNode; loaded?: (pathname: string) => boolean }) {
  const historyRef = useRef<ReturnType<typeof createBrowserHistory> | null>(null);
  historyRef.current ??= createBrowserHistory({ v5Compat: true });
  const history = historyRef.current;
  const [state, setStateImpl] = useState<HistoryState>(() => ({ action: history.action, location: history.location }));
  const shownPath = useRef(state.location.pathname);

  const setState = useCallback(
    (next: HistoryState) => {
      const { pathname } = next.location;
      const atOnce = pathname === shownPath.current || loaded(pathname);
      shownPath.current = pathname;
      if (atOnce) setStateImpl(next);
      else startTransition(() => setStateImpl(next));
    },
    [loaded],
  );

  useLayoutEffect(() => history.listen(setState), [history, setState]);

  return (
    <Router location={state.location} navigationType={state.action} navigator={history}>
      {children}
    </Router>
  );
}
