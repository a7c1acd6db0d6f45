import { useEffect, useRef, useState } from "react";
import { AnimatePresence, motion } from "motion/react";
import { onMotionFrame } from "../../ui/motion/frames";
import { ChallengeModal } from "./ChallengeModal";
import { useIncomingChallenge } from "./useIncomingChallenge";

export const REJECT_NOTICE_MS = 3000;

/** Asks the signed-in user about a sign-in from another device; stands first in every frame. */
export function ChallengeHost({ userId }: { userId: string }) {
  const { activeChallenge, handleReject, handleApprove, clearChallenge } = useIncomingChallenge(userId);
  const [notice, setNotice] = useState(false);
  const noticeTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  // The approval leaves 2 s after the click, when the challenge may already have been taken off
  // the screen by its countdown; it still belongs to the challenge shown last.
  const lastToken = useRef<string | null>(null);
  if (activeChallenge) lastToken.current = activeChallenge.token;

  useEffect(
    () => () => {
      if (noticeTimer.current) clearTimeout(noticeTimer.current);
    },
    [],
  );

  async function reject() {
    if (!activeChallenge) return;
    await handleReject(activeChallenge.token);
    setNotice(true);
    if (noticeTimer.current) clearTimeout(noticeTimer.current);
    noticeTimer.current = setTimeout(() => setNotice(false), REJECT_NOTICE_MS);
  }

  function approve() {
    if (lastToken.current !== null) void handleApprove(lastToken.current);
  }

  return (
    <>
      {activeChallenge ? (
        <ChallengeModal challenge={activeChallenge} onReject={() => void reject()} onApprove={approve} onExpired={clearChallenge} />
      ) : null}
      <div className="pointer-events-none fixed inset-x-0 top-4 z-[200] flex justify-center">
        <AnimatePresence>
          {notice ? (
            <motion.div
              role="status"
              initial={{ opacity: 0, y: -20 }}
              animate={{ opacity: 1, y: 0 }}
              exit={{ opacity: 0, y: -20 }}
              onUpdate={onMotionFrame}
              className="rounded-full bg-slate-900 px-5 py-2.5 text-sm font-semibold text-white shadow-xl"
            >
              ✕ Permintaan login telah ditolak
            </motion.div>
          ) : null}
        </AnimatePresence>
      </div>
    </>
  );
}
