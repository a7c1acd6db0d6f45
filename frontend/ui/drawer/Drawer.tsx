import { useEffect, useState, type FormEvent, type ReactNode } from "react";
import { Dialog, DialogPanel } from "@headlessui/react";
import { AnimatePresence, motion, type Transition } from "motion/react";
import { ChevronLeft } from "lucide-react";
import clsx from "clsx";
import { useNetworkStatus } from "../../lib/useNetworkStatus";
import { FormActions } from "../forms/Buttons";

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
  /** How the panel slides in and out; 0.3 s easing out by default. */
  panelTransition?: Transition;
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
  panelTransition = { duration: 0.3, ease: "easeOut" },
  children,
}: DrawerProps) {
  const online = useNetworkStatus();
  // Headless UI hides the page behind a dialog (inert, out of the focus order) when the dialog
  // opens; one that mounts already open does so before it has found the page, which then stays
  // reachable with Tab. So the dialog mounts closed and opens one render later. An exiting drawer
  // keeps the props of its last render, so resetting the flag on close leaves it open until gone.
  const [opened, setOpened] = useState(false);
  useEffect(() => setOpened(isOpen), [isOpen]);
  const close = () => {
    if (!saving) onClose();
  };
  return (
    <AnimatePresence>
      {isOpen ? (
        <Dialog static open={opened} onClose={close} aria-label={title} data-testid={`${formId}-drawer`} className="fixed inset-0 z-50">
          <motion.div
            data-testid="drawer-overlay"
            aria-hidden
            className="absolute inset-0 bg-black/30 backdrop-blur-sm"
            initial={{ opacity: 0 }}
            animate={{ opacity: 1 }}
            exit={{ opacity: 0 }}
            onClick={close}
          />
          <motion.div
            className={clsx("absolute right-0 flex max-w-full", fullHeight ? "bottom-0 top-11" : "bottom-4 top-12", widthClass)}
            initial={{ x: "100%" }}
            animate={{ x: 0 }}
            exit={{ x: "100%" }}
            transition={panelTransition}
          >
            <DialogPanel className="flex w-full flex-col rounded-l-3xl bg-white shadow-2xl dark:bg-slate-900">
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
                {footer ?? (
                  <FormActions
                    layout="full-width"
                    formId={formId}
                    onCancel={close}
                    submitText={saveText}
                    loadingText={savingText}
                    processing={saving}
                    submitDisabled={(!online && !offlineSaves) || submitDisabled}
                  />
                )}
              </div>
            </DialogPanel>
          </motion.div>
        </Dialog>
      ) : null}
    </AnimatePresence>
  );
}
