import type { CSSProperties, ReactNode } from "react";
import { DialogBackdrop, DialogPanel } from "@headlessui/react";
import clsx from "clsx";
import { settlingSpringEasing } from "../motion/springEasing";
import { ModalLayer, useDialogPresence } from "../modalLayer";

export type ModalWidth = "sm" | "md" | "lg" | "xl" | "2xl";

export interface ModalProps {
  children?: ReactNode;
  show?: boolean;
  maxWidth?: ModalWidth;
  /** When false, Escape and a click outside the panel do nothing. */
  closeable?: boolean;
  /** "bottom" is a sheet at the bottom of narrow windows, centred on wide ones. */
  position?: "center" | "bottom";
  onClose?: () => void;
}

const WIDTHS: Record<ModalWidth, string> = {
  sm: "sm:max-w-sm",
  md: "sm:max-w-md",
  lg: "sm:max-w-lg",
  xl: "sm:max-w-xl",
  "2xl": "sm:max-w-2xl",
};

// The backdrop fades over 200 ms each way. The panel rises in as a spring of 0.4 s without bounce
// (sampled as a CSS easing) and sinks back along the same curve within the backdrop's 200 ms, so
// that the dialog is gone when the backdrop is.
const EXIT_MS = 200;
const PANEL_EASING = { "--panel-ease": settlingSpringEasing() } as CSSProperties;

/** An animated dialog; nothing is rendered while it is hidden, and it leaves animated. */
export function Modal({ children, show = false, maxWidth = "2xl", closeable = true, position = "center", onClose = () => {} }: ModalProps) {
  const { mounted, leaving, closedAt } = useDialogPresence(show, EXIT_MS);
  if (!mounted) return null;
  const bottom = position === "bottom";
  return (
    <ModalLayer
      id="modal"
      leaving={leaving}
      closedAt={closedAt}
      onClose={() => {
        if (closeable && !leaving) onClose();
      }}
      className={clsx("relative z-[100]", leaving && "pointer-events-none")}
    >
      {/* A deeper tint stands for the slight blur, which would be drawn anew in every frame. */}
      <DialogBackdrop
        className={clsx(
          "fixed inset-0 bg-slate-900/55",
          leaving ? "animate-[dialog-fade-out_200ms_ease-in_forwards]" : "animate-[dialog-fade-in_200ms_ease-out]",
        )}
      />
      <div
        className={clsx(
          "fixed inset-0 flex",
          bottom ? "items-end sm:items-center sm:justify-center sm:p-4" : "items-center justify-center overflow-y-auto p-4",
        )}
      >
        <DialogPanel
          className={clsx(
            "flex w-full flex-col overflow-hidden bg-white shadow-xl dark:bg-slate-900",
            WIDTHS[maxWidth],
            bottom ? "h-[95vh] rounded-t-3xl sm:h-auto sm:max-h-[80vh] sm:rounded-3xl" : "max-h-[95vh] rounded-3xl sm:max-h-[90vh]",
            leaving ? "animate-[dialog-sink-out_200ms_var(--panel-ease)_forwards]" : "animate-[dialog-rise-in_400ms_var(--panel-ease)]",
          )}
          style={PANEL_EASING}
        >
          {children}
        </DialogPanel>
      </div>
    </ModalLayer>
  );
}
