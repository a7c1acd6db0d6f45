import { useCallback, useEffect, useRef, useState } from "react";
import { apiClient } from "../../lib/apiClient";
import { listenEvent, type UnlistenFn } from "../../lib/host";

/** The server's challenge object; the front end reads only these two fields. */
export interface Challenge {
  token: string;
  /** Seconds since 1970-01-01 UTC. */
  expires_at?: unknown;
  [key: string]: unknown;
}

function isChallenge(value: unknown): value is Challenge {
  return typeof value === "object" && value !== null && typeof (value as { token?: unknown }).token === "string";
}

/** The token stays one path segment whatever the server put in it. */
export function challengePath(token: string, action: "approve" | "reject" | "finalize"): string {
  return `/auth/challenge/${encodeURIComponent(token)}/${action}`;
}

export function useIncomingChallenge(userId: string) {
  const [activeChallenge, setActiveChallenge] = useState<Challenge | null>(null);
  // Lives as long as the frame, that is the current page: on another page a rejected challenge
  // that the server still reports shows again.
  const rejectedTokens = useRef(new Set<string>());

  useEffect(() => {
    if (!userId) return;
    const unlisten: Promise<UnlistenFn | null> = listenEvent("incoming-challenge", (e) => {
      if (!isChallenge(e.payload) || rejectedTokens.current.has(e.payload.token)) return;
      setActiveChallenge(e.payload);
    }).catch((err: unknown) => {
      console.error("Listening for incoming-challenge failed", err);
      return null;
    });
    return () => {
      void unlisten.then((fn) => fn?.()).catch(() => {});
    };
  }, [userId]);

  const handleReject = useCallback(async (token: string) => {
    rejectedTokens.current.add(token);
    setActiveChallenge(null);
    try {
      await apiClient.post(challengePath(token, "reject"));
    } catch (err) {
      console.error("Failed to reject challenge:", err);
    }
  }, []);

  const handleApprove = useCallback(async (token: string) => {
    setActiveChallenge(null);
    try {
      await apiClient.post(challengePath(token, "approve"));
    } catch (err) {
      console.error("Failed to approve challenge:", err);
    }
  }, []);

  const clearChallenge = useCallback(() => setActiveChallenge(null), []);

  return { activeChallenge, handleReject, handleApprove, clearChallenge };
}
