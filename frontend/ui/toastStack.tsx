// The notification stack drawn by `Toaster` (ui/toast), in a chunk of its own.
import { AnimatePresence, motion } from "motion/react";
import { Check, Info, TriangleAlert, X, type LucideIcon } from "lucide-react";
import clsx from "clsx";
import { onMotionFrame } from "./motion/frames";
import type { ToastKind, ToastMessage } from "./toastMessage";

const kinds: Record<ToastKind, { icon: LucideIcon; badge: string; tint: string }> = {
  success: { icon: Check, badge: "bg-emerald-500 ring-emerald-200", tint: "border-emerald-500/20 shadow-emerald-500/20" },
  error: { icon: X, badge: "bg-red-500 ring-red-200", tint: "border-red-500/20 shadow-red-500/20" },
  warning: { icon: TriangleAlert, badge: "bg-amber-500 ring-amber-200", tint: "border-amber-500/20 shadow-amber-500/20" },
  info: { icon: Info, badge: "bg-blue-500 ring-blue-200", tint: "border-blue-500/20 shadow-blue-500/20" },
};

export function ToastStack({ items }: { items: ToastMessage[] }) {
  return (
    <div className="pointer-events-none fixed inset-x-4 top-12 z-[9999] flex flex-col items-center gap-4">
      <AnimatePresence mode="popLayout">
        {items.map((item) => {
          const kind = kinds[item.type];
          const Icon = kind.icon;
          return (
            <motion.div
              key={item.id}
              layout
              role="status"
              initial={{ opacity: 0, y: -40, scale: 0.9 }}
              animate={{ opacity: 1, y: 0, scale: 1 }}
              exit={{ opacity: 0, scale: 0.8, transition: { duration: 0.2 } }}
              onUpdate={onMotionFrame}
              className={clsx(
                "pointer-events-auto flex min-w-80 max-w-[90vw] items-center gap-4 rounded-full border bg-white/95 py-2 pl-2 pr-6 shadow-2xl dark:bg-slate-900/95",
                kind.tint,
              )}
            >
              <span className={clsx("flex h-12 w-12 shrink-0 items-center justify-center rounded-full ring-2", kind.badge)}>
                <Icon className="h-6 w-6 text-white" strokeWidth={3} />
              </span>
              <span className="flex min-w-0 flex-col">
                <span className="text-sm font-bold text-slate-900 dark:text-slate-100">{item.message}</span>
                {item.description ? (
                  <span className="text-sm italic text-slate-500 dark:text-slate-400">{item.description}</span>
                ) : (
                  <span className="text-[10px] font-bold uppercase tracking-widest text-green-600/60">Informasi Sistem</span>
                )}
              </span>
            </motion.div>
          );
        })}
      </AnimatePresence>
    </div>
  );
}
