import type { ReactNode } from "react";
import { DialogBackdrop, DialogPanel, DialogTitle } from "@headlessui/react";
import { LoaderCircle, TriangleAlert } from "lucide-react";
import clsx from "clsx";
import { ModalLayer, useDialogPresence } from "../modalLayer";

export interface ConfirmModalProps {
  isOpen: boolean;
  onClose: () => void;
  onConfirm: () => void;
  title: string;
  children?: ReactNode;
  confirmLabel?: string;
  isLoading?: boolean;
  variant?: "primary" | "danger";
}

// The panel comes in from 95 % within 300 ms and leaves the same way within 200 ms. The backdrop
// fades in and out faster than the panel, within the first half of each: every frame of its fade
// repaints the whole window, which a window painted by the CPU draws slowly, while the panel's own
// frames repaint only the panel.
const EXIT_MS = 200;

/** A yes-or-no dialog; the caller closes it by turning `isOpen` off. */
export function ConfirmModal({
  isOpen,
  onClose,
  onConfirm,
  title,
  children,
  confirmLabel = "Konfirmasi",
  isLoading = false,
  variant = "primary",
}: ConfirmModalProps) {
  const danger = variant === "danger";
  const { mounted, leaving, closedAt } = useDialogPresence(isOpen, EXIT_MS);
  if (!mounted) return null;
  return (
    <ModalLayer
      leaving={leaving}
      closedAt={closedAt}
      onClose={() => {
        if (!isLoading) onClose();
      }}
      className={clsx("relative z-[60]", leaving && "pointer-events-none")}
    >
      <DialogBackdrop
        className={clsx(
          "fixed inset-0 bg-slate-500/75",
          leaving ? "animate-[dialog-fade-out_100ms_ease-in_forwards]" : "animate-[dialog-fade-in_150ms_ease-out]",
        )}
      />
      <div className="fixed inset-0 flex items-center justify-center p-4">
        {/* A sharp, faint lower edge in place of a wide blurred shadow, which the CPU would blur anew in every frame of the scale. */}
        <DialogPanel
          className={clsx(
            "w-full max-w-lg rounded-[32px] border border-slate-200 bg-white p-6 shadow-[0_2px_0_0_rgb(15_23_42/0.08)] dark:border-slate-800 dark:bg-slate-900",
            leaving ? "animate-[dialog-pop-out_200ms_ease-in_forwards]" : "animate-[dialog-pop-in_300ms_ease-out]",
          )}
        >
          <div className="flex gap-4">
            <span
              className={clsx(
                "flex h-12 w-12 shrink-0 items-center justify-center rounded-full",
                danger ? "bg-red-100 text-red-600 dark:bg-red-500/10" : "bg-emerald-100 text-emerald-600 dark:bg-emerald-500/10",
              )}
            >
              <TriangleAlert className="h-6 w-6" />
            </span>
            <div className="min-w-0">
              <DialogTitle className="text-lg font-bold text-slate-900 dark:text-slate-100">{title}</DialogTitle>
              <div className="mt-1 text-sm leading-relaxed text-slate-500 dark:text-slate-400">{children}</div>
            </div>
          </div>
          {/* Confirm comes first in the focus order but stands at the right. */}
          <div className="mt-6 flex flex-row-reverse gap-3">
            <button
              type="button"
              onClick={onConfirm}
              disabled={isLoading}
              className={clsx(
                "inline-flex items-center gap-2 rounded-xl px-4 py-2 text-sm font-bold text-white disabled:cursor-not-allowed disabled:opacity-70",
                danger ? "bg-red-600 hover:bg-red-700" : "bg-emerald-600 hover:bg-emerald-700",
              )}
            >
              {isLoading ? (
                <>
                  <LoaderCircle className="h-4 w-4 animate-spin" />
                  Memproses...
                </>
              ) : (
                confirmLabel
              )}
            </button>
            <button
              type="button"
              onClick={onClose}
              disabled={isLoading}
              className="rounded-xl bg-white px-4 py-2 text-sm font-bold text-slate-700 ring-1 ring-slate-200 hover:bg-slate-50 disabled:opacity-60 dark:bg-slate-800 dark:text-slate-200 dark:ring-slate-700 dark:hover:bg-slate-700"
            >
              Batal
            </button>
          </div>
        </DialogPanel>
      </div>
    </ModalLayer>
  );
}
