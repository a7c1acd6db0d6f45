import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { invokeCommand, listenEvent, type UnlistenFn } from "../host";
import { apiClient, UNAUTHORIZED_EVENT } from "../apiClient";
import type { AuthStatus, User } from "./types";

export interface AuthContextValue {
  user: User | null;
  token: string | null;
  loading: boolean;
  login: (token: string, user: User) => Promise<void>;
  logout: () => Promise<void>;
  /** Shows a changed signed-in user (the own profile) whose session the host has already stored. */
  showUser: (user: User) => void;
}

const AuthContext = createContext<AuthContextValue | null>(null);

export function AuthProvider({ children }: { children: ReactNode }) {
  const queryClient = useQueryClient();
  const [user, setUser] = useState<User | null>(null);
  const [token, setToken] = useState<string | null>(null);
  const [loading, setLoading] = useState(true);
  // Counts the sign-ins and sign-outs: the start-up check's answer is about the session stored
  // when it began, and one made since is newer.
  const sessionChanges = useRef(0);

  const login = useCallback(async (nextToken: string, nextUser: User) => {
    sessionChanges.current += 1;
    await invokeCommand("set_auth_data", { token: nextToken, user: nextUser });
    setToken(nextToken);
    setUser(nextUser);
  }, []);

  const showUser = useCallback((nextUser: User) => {
    setUser((current) => (current ? nextUser : current));
  }, []);

  const logout = useCallback(async () => {
    try {
      await apiClient.post("/auth/logout");
    } catch (err) {
      console.error("Logout failed", err);
    }
    sessionChanges.current += 1;
    await invokeCommand("clear_auth_data");
    queryClient.clear();
    setToken(null);
    setUser(null);
  }, [queryClient]);

  // The listeners call the latest logout without re-subscribing when it changes.
  const logoutRef = useRef(logout);
  logoutRef.current = logout;

  useEffect(() => {
    let active = true;
    const signOut = () => {
      logoutRef.current().catch((err: unknown) => console.error("Logout failed", err));
    };

    window.addEventListener(UNAUTHORIZED_EVENT, signOut);
    const unlisten: Promise<UnlistenFn | null> = listenEvent("session-revoked", signOut).catch((err: unknown) => {
      console.error("Listening for session-revoked failed", err);
      return null;
    });
    invokeCommand("start_app_pulse").catch((err: unknown) => console.error("Starting the session pulse failed", err));

    setLoading(true);
    const changesAtCheck = sessionChanges.current;
    const sessionChanged = () => sessionChanges.current !== changesAtCheck;
    invokeCommand<AuthStatus>("get_auth_status")
      .then((status) => {
        if (!active || sessionChanged()) return;
        setUser(status?.is_authenticated && status.user ? status.user : null);
      })
      .catch(async (err: unknown) => {
        console.error("Auth status check failed", err);
        if (sessionChanged()) return;
        try {
          await invokeCommand("clear_auth_data");
        } catch (clearErr) {
          console.error("Auth status check failed", clearErr);
        }
        if (active) setUser(null);
      })
      .finally(() => {
        if (active) setLoading(false);
      });

    return () => {
      active = false;
      window.removeEventListener(UNAUTHORIZED_EVENT, signOut);
      void unlisten.then((fn) => fn?.()).catch(() => {});
    };
  }, []);

  const value = useMemo(() => ({ user, token, loading, login, logout, showUser }), [user, token, loading, login, logout, showUser]);
  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}

export function useAuth(): AuthContextValue {
  const ctx = useContext(AuthContext);
  if (!ctx) throw new Error("useAuth must be used within an AuthProvider");
  return ctx;
}
