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
 * before the list even asks for its rows. So does a move to a page whose code is already in (the
 * dashboard after the sign-in, preloaded while the user typed): nothing suspends, and a transition
 * would only slice its render between the frames of the screen it leaves.
 */
export function AppRouter({ children, loaded = () => false }: { children: ReactNode; loaded?: (pathname: string) => boolean }) {
  const historyRef = useRef<ReturnType<typeof createBrowserHistory> | null>(null);
  historyRef.current ??= createBrowserHistory({ v5Compat: true });
  const history = historyRef.current;
  const [state, setStateImpl] = useState<HistoryState>(() => ({ action: history.action, location: history.location }));
  const shownPath = useRef(state.location.pathname);
  const shownKey = useRef(state.location.key);

  const setState = useCallback(
    (next: HistoryState) => {
      const { pathname } = next.location;
      const atOnce = pathname === shownPath.current || loaded(pathname);
      shownPath.current = pathname;
      shownKey.current = next.location.key;
      if (atOnce) setStateImpl(next);
      else startTransition(() => setStateImpl(next));
    },
    [loaded],
  );

  useLayoutEffect(() => {
    const unlisten = history.listen(setState);
    // A child's layout effect runs before this one and may already have moved (a redirect of the
    // first render): the router takes that move up now.
    if (history.location.key !== shownKey.current) setState({ action: history.action, location: history.location });
    return unlisten;
  }, [history, setState]);

  return (
    <Router location={state.location} navigationType={state.action} navigator={history}>
      {children}
    </Router>
  );
}
