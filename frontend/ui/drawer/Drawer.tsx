import type { FormEvent, ReactNode } from "react";
import { DialogPanel } from "@headlessui/react";
import { ChevronLeft } from "lucide-react";
import clsx from "clsx";
import { useNetworkStatus } from "../../lib/useNetworkStatus";
import { FormActions } from "../forms/Buttons";
import { ModalLayer, useDialogPresence } from "../modalLayer";

// The overlay fades and the panel slides, 300 ms each way.
const EXIT_MS = 300;

/** Why a drawer's save button is greyed out while the server cannot be reached. */
export const OFFLINE_SAVE_TEXT = "Koneksi terputus: data dapat disimpan lagi setelah koneksi kembali.";

export interface DrawerProps {
  isOpen: boolean;
  onClose: () => void;
  title: string;
  /** A line under the title. */
  description?: string;
  /** The form's id; the drawer is found by the test id "{formId}-drawer". */
  formId: string;
  /** The save button's text; the drawer has no save button of its own when `footer` is given. */
  saveText?: string;
  /** The save button's text while saving; "Menyimpan..." by default. */
  savingText?: string;
  saving: boolean;
  /** The drawer's own reasons to refuse saving; saving always refuses, and so does being offline unless `offlineSaves`. */
  submitDisabled?: boolean;
  /** Lets the save button stay enabled while the host reports no network. */
  offlineSaves?: boolean;
  onSubmit: (e: FormEvent<HTMLFormElement>) => void;
  /** The panel's width class; 560 px by default. */
  widthClass?: string;
  /** Lets the browser's own field checks (required, min) run before `onSubmit`. */
  browserChecks?: boolean;
  /**
   * The foot in place of the save and cancel buttons. A save button there that is not tied to the
   * form leaves it without a submit button, so Enter in its fields sends nothing.
   */
  footer?: ReactNode;
  /** The panel reaches from the title bar to the window's foot. */
  fullHeight?: boolean;
  /** The panel slides in as this easing over `ms` (a spring's, say); 300 ms easing out by default. It leaves as every drawer does. */
  panelEntry?: { easing: string; ms: number };
  children: ReactNode;
}

/**
 * A form in a panel sliding in from the right, as a modal dialog: the focus stays inside while it is
 * open and returns to the opener afterwards; Escape, a press on the dimmed page, the back button
 * and "Batal" close it, except while it is saving.
 */
export function Drawer({
  isOpen,
  onClose,
  title,
  description,
  formId,
  saveText,
  savingText,
  saving,
  submitDisabled = false,
  offlineSaves = false,
  onSubmit,
  widthClass = "w-[35rem]",
  browserChecks = false,
  footer,
  fullHeight = false,
  panelEntry,
  children,
}: DrawerProps) {
  const online = useNetworkStatus();
  const { mounted, leaving, closedAt } = useDialogPresence(isOpen, EXIT_MS);
  if (!mounted) return null;
  const close = () => {
    if (!saving && !leaving) onClose();
  };
  return (
    <ModalLayer
      leaving={leaving}
      closedAt={closedAt}
      onClose={close}
      aria-label={title}
      data-testid={`${formId}-drawer`}
      className={clsx("fixed inset-0 z-50", leaving && "pointer-events-none")}
    >
      {/* A tint a little deeper than the page's own colours stands for a blur, which would be drawn anew in every frame. */}
      <div
        data-testid="drawer-overlay"
        aria-hidden
        className={clsx(
          "absolute inset-0 bg-slate-900/35",
          leaving ? "animate-[dialog-fade-out_300ms_ease_forwards]" : "animate-[dialog-fade-in_300ms_ease]",
        )}
        onClick={close}
      />
      <div
        className={clsx(
          "absolute right-0 flex max-w-full",
          fullHeight ? "bottom-0 top-11" : "bottom-4 top-12",
          widthClass,
          leaving ? "animate-[drawer-slide-out_300ms_ease-out_forwards]" : !panelEntry && "animate-[drawer-slide-in_300ms_ease-out]",
        )}
        style={panelEntry && !leaving ? { animation: `drawer-slide-in ${panelEntry.ms}ms ${panelEntry.easing}` } : undefined}
      >
        {/* A sharp, faint edge in place of a wide blurred shadow, which the CPU would blur anew in every frame of the slide. */}
        <DialogPanel className="flex w-full flex-col rounded-l-3xl bg-white shadow-[-1px_0_0_0_rgb(15_23_42/0.08)] dark:bg-slate-900">
          <div className="flex items-center gap-3 border-b border-slate-100 px-6 py-4 dark:border-slate-800">
            <button
              type="button"
              aria-label="Tutup"
              onClick={close}
              className="flex h-9 w-9 items-center justify-center rounded-full border border-slate-200 text-slate-500 hover:bg-slate-50 dark:border-slate-700 dark:hover:bg-slate-800"
            >
              <ChevronLeft className="h-4 w-4" />
            </button>
            <div className="min-w-0">
              <h2 className="text-lg font-bold text-slate-900 dark:text-slate-100">{title}</h2>
              {description ? <p className="text-xs text-slate-500 dark:text-slate-400">{description}</p> : null}
            </div>
          </div>
          <div className="min-h-0 flex-1 overflow-y-auto px-6 py-5">
            <form id={formId} onSubmit={onSubmit} className="flex flex-col gap-4" noValidate={!browserChecks}>
              {children}
            </form>
          </div>
          <div className="border-t border-slate-100 px-6 pb-5 dark:border-slate-800">
            {/* A save refused while offline says why, beside the greyed button. */}
            {!footer && !online && !offlineSaves ? (
              <p id={`${formId}-offline`} className="pt-4 text-center text-xs font-semibold text-amber-700 dark:text-amber-400">
                {OFFLINE_SAVE_TEXT}
              </p>
            ) : null}
            {footer ?? (
              <FormActions
                layout="full-width"
                formId={formId}
                onCancel={close}
                submitText={saveText}
                loadingText={savingText}
                processing={saving}
                submitDisabled={(!online && !offlineSaves) || submitDisabled}
                submitNote={!online && !offlineSaves ? `${formId}-offline` : undefined}
              />
            )}
          </div>
        </DialogPanel>
      </div>
    </ModalLayer>
  );
}
