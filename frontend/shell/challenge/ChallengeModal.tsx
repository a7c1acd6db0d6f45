import { useEffect, useRef, useState } from "react";
import { Dialog, DialogTitle } from "@headlessui/react";
import { motion } from "motion/react";
import { onMotionFrame } from "../../ui/motion/frames";
import type { Challenge } from "./useIncomingChallenge";

export const FALLBACK_SECONDS = 45;
export const LEAVING_MS = 2000;

type Step = "notify" | "confirm" | "leaving";

export interface ChallengeModalProps {
  challenge: Challenge;
  onReject: () => void;
  onApprove: () => void;
  onExpired: () => void;
}

/** Whole seconds to the expiry; a past or unreadable expiry counts as a fresh 45 s. */
export function secondsUntil(expiresAt: unknown, nowMs = Date.now()): number {
  if (typeof expiresAt !== "number" || !Number.isFinite(expiresAt)) return FALLBACK_SECONDS;
  const left = Math.floor(expiresAt - nowMs / 1000);
  return left > 0 ? left : FALLBACK_SECONDS;
}

// Nothing dismisses the question: it is answered, or it runs out.
const stayOpen = () => {};

const greenButton = "flex-1 rounded-xl bg-green-500 px-4 py-2.5 text-sm font-bold text-[#052e16] hover:bg-green-400";

export function ChallengeModal({ challenge, onReject, onApprove, onExpired }: ChallengeModalProps) {
  const [step, setStep] = useState<Step>("notify");
  const [seconds, setSeconds] = useState(() => secondsUntil(challenge.expires_at));

  // Timers call the latest handlers without restarting when the parent renders anew.
  const onExpiredRef = useRef(onExpired);
  const onApproveRef = useRef(onApprove);
  onExpiredRef.current = onExpired;
  onApproveRef.current = onApprove;

  // A repeat of the shown challenge keeps its expiry, so the countdown goes on untouched.
  const expiresAt = challenge.expires_at;
  useEffect(() => {
    let left = secondsUntil(expiresAt);
    setSeconds(left);
    const timer = setInterval(() => {
      left -= 1;
      if (left <= 0) {
        clearInterval(timer);
        setSeconds(0);
        onExpiredRef.current();
        return;
      }
      setSeconds(left);
    }, 1000);
    return () => clearInterval(timer);
  }, [expiresAt]);

  function approve() {
    setStep("leaving");
    // Not cleared when the modal closes: an approval once given is sent even if the countdown
    // ends meanwhile.
    setTimeout(() => onApproveRef.current(), LEAVING_MS);
  }

  // A modal dialog of the kit's kind, so that it comes on top of an open drawer and takes the focus
  // and the pointer from it until it is answered.
  if (step === "leaving") {
    return (
      <Dialog static open onClose={stayOpen} aria-label="Sesi Anda Berakhir" className="fixed inset-0 z-[100]">
        <motion.div
          initial={{ opacity: 0, y: 20 }}
          animate={{ opacity: 1, y: 0 }}
          onUpdate={onMotionFrame}
          className="flex h-full w-full flex-col items-center justify-center gap-3 bg-white text-center"
        >
          <span className="text-5xl">👋</span>
          <h2 className="text-2xl font-extrabold text-slate-900">Sesi Anda Berakhir</h2>
          <p className="max-w-sm text-sm text-slate-500">Anda telah mengizinkan perangkat lain untuk masuk. Sampai jumpa!</p>
        </motion.div>
      </Dialog>
    );
  }

  const notify = step === "notify";
  return (
    <Dialog static open onClose={stayOpen} className="fixed inset-0 z-[100] flex items-center justify-center bg-black/50 p-4">
      <motion.div
        key={step}
        initial={notify ? { opacity: 0, scale: 0.95, y: 20 } : { opacity: 0, scale: 0.95 }}
        animate={{ opacity: 1, scale: 1, y: 0 }}
        onUpdate={onMotionFrame}
        className="flex w-full max-w-sm flex-col items-center gap-3 rounded-3xl bg-white p-6 text-center text-slate-900 shadow-2xl"
      >
        <span className="flex h-14 w-14 items-center justify-center rounded-full bg-amber-100 text-2xl">{notify ? "🔐" : "⚠️"}</span>
        {notify ? (
          <>
            <DialogTitle id="challenge-title" className="text-lg font-extrabold">
              Ada yang mencoba masuk!
            </DialogTitle>
            <p className="text-sm text-slate-600">Seseorang mencoba login ke akun Anda sekarang.</p>
            <p className="text-sm font-semibold text-amber-600">Bukan Anda? Segera tolak dan ganti password.</p>
            <p className="text-xs text-slate-500">
              Otomatis ditolak dalam <strong data-testid="challenge-seconds">{seconds}</strong> detik
            </p>
            <div className="mt-2 flex w-full gap-3">
              <button
                type="button"
                onClick={onReject}
                className="flex-1 rounded-xl bg-red-500 px-4 py-2.5 text-sm font-bold text-white hover:bg-red-600"
              >
                Tolak
              </button>
              <button type="button" onClick={() => setStep("confirm")} className={greenButton}>
                Izinkan
              </button>
            </div>
          </>
        ) : (
          <>
            <DialogTitle id="challenge-title" className="text-lg font-extrabold">
              Konfirmasi
            </DialogTitle>
            <p className="text-sm text-slate-600">Dengan mengizinkan, Anda akan otomatis keluar dari sesi ini sekarang.</p>
            <div className="mt-2 flex w-full gap-3">
              <button
                type="button"
                onClick={() => setStep("notify")}
                className="flex-1 rounded-xl border border-slate-300 px-4 py-2.5 text-sm font-bold text-slate-700 hover:bg-slate-50"
              >
                Batal
              </button>
              <button type="button" onClick={approve} className={greenButton}>
                Ya, Izinkan
              </button>
            </div>
          </>
        )}
      </motion.div>
    </Dialog>
  );
}
