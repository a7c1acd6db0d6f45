import { useLayoutEffect, useState, type ReactNode, type Ref } from "react";
import { AnimatePresence, animate, motion, useMotionValue } from "motion/react";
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
  // The entry's 0.1 s run from when the content was rendered, and its first step is taken in the
  // very frame that first draws the page. Given to Motion as a target, it would begin after that
  // frame, in the page's effects: in software drawing, a new page's first frame would show it
  // wholly transparent, and the next would come some 100 ms later.
  const [renderedAt] = useState(() => performance.now());
  const opacity = useMotionValue(0);
  const y = useMotionValue(10);
  useLayoutEffect(() => {
    const fade = { ...FADE, startTime: renderedAt };
    const running = [animate(opacity, 1, fade), animate(y, 0, fade)];
    return () => running.forEach((animation) => animation.stop());
  }, [opacity, y, renderedAt]);
  return (
    <motion.div
      ref={ref}
      style={{ opacity, y }}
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
