import { useEffect, useRef, useState, type ReactNode } from "react";
import { useLocation, useNavigate } from "react-router";
import { motion } from "motion/react";
import { onMotionFrame } from "../../ui/motion/frames";
import { apiClient } from "../../lib/apiClient";
import { challengePath } from "../challenge/useIncomingChallenge";
import { invokeCommand, listenEvent, type UnlistenFn } from "../../lib/host";
import { useAuth } from "../../lib/auth/AuthContext";
import type { User } from "../../lib/auth/types";
import { forgetIndexPageEntry, handOverSignInEntry } from "./signInEntry";

export const WAIT_SECONDS = 45;
export const FINALIZE_DELAY_MS = 1500;
export const EXPIRED_RETURN_MS = 3000;

interface ChallengeStatusPayload {
  status: string;
  token: string;
}

interface FinalizeReply {
  status?: unknown;
  data?: { token: string; user: User } | null;
}

function tokenFrom(state: unknown): string {
  const token = (state as { challengeToken?: unknown } | null)?.challengeToken;
  return typeof token === "string" ? token : "";
}

export function ringColor(remaining: number): string {
  if (remaining > 20) return "#22C55E";
  if (remaining > 10) return "#F59E0B";
  return "#EF4444";
}

const RADIUS = 54;
const CIRCUMFERENCE = 2 * Math.PI * RADIUS;

function Ring({ remaining }: { remaining: number }) {
  const color = ringColor(remaining);
  const length = (remaining / WAIT_SECONDS) * CIRCUMFERENCE;
  return (
    <div className="relative h-36 w-36">
      <svg viewBox="0 0 120 120" width={144} height={144} style={{ transform: "rotate(-90deg)" }} aria-hidden="true">
        <circle cx={60} cy={60} r={RADIUS} fill="none" stroke="#E2E8F0" strokeWidth={8} />
        <circle
          data-testid="countdown-arc"
          cx={60}
          cy={60}
          r={RADIUS}
          fill="none"
          stroke={color}
          strokeWidth={8}
          strokeLinecap="round"
          strokeDasharray={CIRCUMFERENCE}
          strokeDashoffset={CIRCUMFERENCE - length}
          style={{ transition: "stroke-dashoffset 1s linear, stroke 0.5s ease" }}
        />
      </svg>
      <div className="absolute inset-0 flex flex-col items-center justify-center">
        <span data-testid="countdown-seconds" className="text-4xl font-extrabold" style={{ color }}>
          {remaining}
        </span>
        <span className="text-xs font-semibold text-slate-400">detik</span>
      </div>
    </div>
  );
}

function View({ children, from }: { children: ReactNode; from?: "below" | "small" }) {
  const initial = from === "below" ? { opacity: 0, y: 20 } : from === "small" ? { opacity: 0, scale: 0.9 } : false;
  return (
    <div className="flex min-h-dvh items-center justify-center bg-slate-50 px-6">
      <motion.div
        initial={initial}
        animate={{ opacity: 1, y: 0, scale: 1 }}
        onUpdate={onMotionFrame}
        className="flex max-w-md flex-col items-center gap-3 text-center text-slate-900"
      >
        {children}
      </motion.div>
    </div>
  );
}

/** Where a sign-in waits until a device that is already signed in approves or rejects it. */
export function LoginWaiting() {
  const location = useLocation();
  const navigate = useNavigate();
  const { login } = useAuth();
  const token = tokenFrom(location.state);
  const [status, setStatus] = useState("waiting");
  const [remaining, setRemaining] = useState(WAIT_SECONDS);

  const remainingRef = useRef(WAIT_SECONDS);
  const returnTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const finalizing = useRef(false);
  // The timers call the latest router and context functions without restarting.
  const navigateRef = useRef(navigate);
  const loginRef = useRef(login);
  navigateRef.current = navigate;
  loginRef.current = login;

  useEffect(() => {
    if (!token) {
      navigateRef.current("/login", { replace: true });
      return;
    }
    invokeCommand("start_challenge_listener", { token }).catch((err: unknown) => console.error("Starting the challenge poll failed", err));
  }, [token]);

  useEffect(() => {
    if (!token) return;
    let finalizeTimer: ReturnType<typeof setTimeout> | null = null;

    async function finalize() {
      try {
        const { data: reply } = await apiClient.post<FinalizeReply>(challengePath(token, "finalize"));
        if (reply?.status === "success" && reply.data) {
          // The sign-in form the guard shows until the user is set stands still: no entry of its own.
          handOverSignInEntry();
          loginRef
            .current(reply.data.token, reply.data.user)
            .catch((err: unknown) => console.error("Sign-in failed", err))
            .finally(forgetIndexPageEntry);
          navigateRef.current("/dashboard", { replace: true });
          return;
        }
      } catch (err) {
        console.error("Finalizing the sign-in failed", err);
      }
      navigateRef.current("/login");
    }

    const unlisten: Promise<UnlistenFn | null> = listenEvent<ChallengeStatusPayload>("challenge-status-changed", (e) => {
      const payload = e.payload;
      if (!payload || payload.token !== token) return;
      if (payload.status !== "approved") {
        setStatus(String(payload.status));
        return;
      }
      setStatus("approved");
      // A late approval wins over the return that a local expiry has scheduled; a second report
      // of the same approval (two polls of one token) must not finalize twice.
      if (returnTimer.current) clearTimeout(returnTimer.current);
      returnTimer.current = null;
      if (finalizing.current) return;
      finalizing.current = true;
      finalizeTimer = setTimeout(() => void finalize(), FINALIZE_DELAY_MS);
    }).catch((err: unknown) => {
      console.error("Listening for challenge-status-changed failed", err);
      return null;
    });

    return () => {
      if (finalizeTimer) clearTimeout(finalizeTimer);
      void unlisten.then((fn) => fn?.()).catch(() => {});
    };
  }, [token]);

  useEffect(() => {
    if (status !== "waiting" || !token) return;
    const timer = setInterval(() => {
      remainingRef.current = Math.max(0, remainingRef.current - 1);
      setRemaining(remainingRef.current);
      if (remainingRef.current === 0) {
        clearInterval(timer);
        setStatus("expired");
        returnTimer.current = setTimeout(() => navigateRef.current("/login"), EXPIRED_RETURN_MS);
      }
    }, 1000);
    return () => clearInterval(timer);
  }, [status, token]);

  useEffect(
    () => () => {
      if (returnTimer.current) clearTimeout(returnTimer.current);
    },
    [],
  );

  const back = (
    <button
      type="button"
      onClick={() => navigate("/login")}
      className="mt-4 rounded-xl bg-slate-900 px-6 py-2.5 text-sm font-bold text-white hover:bg-slate-800"
    >
      Kembali ke Login
    </button>
  );

  switch (status) {
    case "waiting":
      return (
        <View>
          <Ring remaining={remaining} />
          <span className="mt-2 text-3xl">🔐</span>
          <h1 className="text-2xl font-extrabold">Menunggu Konfirmasi</h1>
          <p className="text-sm text-slate-500">Permintaan login Anda sedang dikonfirmasi oleh pengguna yang sedang aktif.</p>
        </View>
      );
    case "approved":
      return (
        <View from="small">
          <span className="text-5xl">✅</span>
          <h1 className="text-2xl font-extrabold">Login Berhasil!</h1>
          <p className="text-sm text-slate-500">Anda akan masuk ke dashboard sebentar lagi...</p>
        </View>
      );
    case "rejected":
      return (
        <View from="below">
          <span className="text-5xl font-bold text-red-500">✕</span>
          <h1 className="text-2xl font-extrabold">Login Ditolak</h1>
          <p className="text-sm text-slate-500">Permintaan Anda tidak diizinkan oleh pengguna yang sedang aktif.</p>
          {back}
        </View>
      );
    case "expired":
      return (
        <View from="below">
          <span className="text-5xl">⏱️</span>
          <h1 className="text-2xl font-extrabold">Waktu Habis</h1>
          <p className="text-sm text-slate-500">Tidak ada konfirmasi dari pengguna yang sedang aktif. Silakan coba lagi nanti.</p>
          {back}
        </View>
      );
    default:
      return null;
  }
}
