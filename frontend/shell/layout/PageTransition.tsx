import { useState, type ReactNode, type Ref } from "react";
import { AnimatePresence, motion } from "motion/react";
import { useLocation } from "react-router";
import { onMotionFrame } from "../../ui/motion/frames";

export const SWIPE_DIRECTION_KEY = "swipeDirection";

const FADE = { duration: 0.1, ease: "linear" } as const;

/** Fades a page's content in; a change of the query alone (filters, paging) does not animate. */
export function PageTransition({ children }: { children: ReactNode }) {
  const { pathname } = useLocation();
  return (
    <AnimatePresence
      mode="popLayout"
      onExitComplete={() => {
        try {
          window.sessionStorage.setItem(SWIPE_DIRECTION_KEY, "0");
        } catch {
          // Session storage refused: nothing depends on it here.
        }
      }}
    >
      <Entering key={pathname}>{children}</Entering>
    </AnimatePresence>
  );
}

/** The animated element of one path's content; the presence container hands it its ref. */
function Entering({ children, ref }: { children: ReactNode; ref?: Ref<HTMLDivElement> }) {
  // The entry's 0.1 s run from when the content was rendered, not from the frame after its
  // effects: in software drawing a new page's first frames come late, and a fade started there
  // would keep the page faint for a frame or two more.
  const [renderedAt] = useState(() => performance.now());
  return (
    <motion.div
      ref={ref}
      initial={{ opacity: 0, y: 10 }}
      animate={{ opacity: 1, y: 0, transition: { ...FADE, startTime: renderedAt } }}
      exit={{ opacity: 0, y: -10, transition: FADE }}
      // On the engine's own animations, every page left stayed in memory with its whole tree
      // (some 0.3 MB a visit, bench/soak).
      onUpdate={onMotionFrame}
      // The room below a page is its last item: a scroll box's own bottom padding lies at the end
      // of this box, which shrinks to the window, so a page taller than the window would end at
      // the window's edge.
      className="flex min-h-0 w-full flex-1 flex-col after:h-6 after:shrink-0"
    >
      {children}
    </motion.div>
  );
}
