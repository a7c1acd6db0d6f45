import type { CSSProperties, ReactNode } from "react";
import { Dialog, DialogBackdrop, DialogPanel } from "@headlessui/react";
import clsx from "clsx";
import { settlingSpringEasing } from "../motion/springEasing";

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

// The panel moves as a spring of 0.4 s without bounce; CSS runs it, as a sampled easing. It is
// handed over as a custom property: Headless UI rewrites the panel's inline `transition` while it
// runs one, which would drop a timing function set inline.
const PANEL_EASING = { "--panel-ease": settlingSpringEasing() } as CSSProperties;

/** An animated dialog; nothing is rendered while it is hidden, and it leaves animated. */
export function Modal({ children, show = false, maxWidth = "2xl", closeable = true, position = "center", onClose = () => {} }: ModalProps) {
  const bottom = position === "bottom";
  return (
    <Dialog
      id="modal"
      open={show}
      onClose={() => {
        if (closeable) onClose();
      }}
      className="relative z-[100]"
    >
      <DialogBackdrop
        transition
        className="fixed inset-0 bg-slate-900/50 backdrop-blur-sm transition-opacity duration-200 data-[closed]:opacity-0"
      />
      <div
        className={clsx(
          "fixed inset-0 flex",
          bottom ? "items-end sm:items-center sm:justify-center sm:p-4" : "items-center justify-center overflow-y-auto p-4",
        )}
      >
        <DialogPanel
          transition
          className={clsx(
            "flex w-full flex-col overflow-hidden bg-white shadow-xl transition duration-[400ms] ease-(--panel-ease) data-[closed]:translate-y-4 data-[closed]:scale-95 data-[closed]:opacity-0 dark:bg-slate-900",
            WIDTHS[maxWidth],
            bottom ? "h-[95vh] rounded-t-3xl sm:h-auto sm:max-h-[80vh] sm:rounded-3xl" : "max-h-[95vh] rounded-3xl sm:max-h-[90vh]",
          )}
          style={PANEL_EASING}
        >
          {children}
        </DialogPanel>
      </div>
    </Dialog>
  );
}
